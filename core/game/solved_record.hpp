#pragma once
// The record of solved games, kept beside the kept games: how many have been
// solved and the best time, in a small file written whole and read back with
// every field checked.
//
//   std::optional<SolvedRecord> read = parse_solved_record(file);  // none: passed over, started again
//   SolvedRecord record = read.value_or(SolvedRecord{});
//   add_solved_game(record, clock_ms, timed);
//   std::string file = format_solved_record(record);
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct SolvedRecord {
  int64_t solved = 0;    // the games solved
  int64_t best_ms = -1;  // the shortest time of those solved with the clock shown; -1 while there is none
};

// The file's name in the folder of kept games: no kept game's name.
constexpr char kSolvedRecordName[] = "solved.record";
// A file larger than this is no record.
constexpr size_t kMostSolvedRecordSize = 128;

// One more game solved in clock_ms; its time counts for the best only when
// timed (the clock was shown).
void add_solved_game(SolvedRecord& record, int64_t clock_ms, bool timed);
std::string format_solved_record(const SolvedRecord& record);
// Every line and field as format_solved_record writes them, a best time
// only with a game solved; nothing otherwise.
std::optional<SolvedRecord> parse_solved_record(std::string_view text);
