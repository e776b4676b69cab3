#include "core/game/solved_record.hpp"

#include <vector>

#include "core/game/kept_fields.hpp"

namespace {
constexpr char kFirstLine[] = "tangleword record 1";
constexpr char kNoBest[] = "none";
constexpr int64_t kMostSolved = INT64_MAX / 2;
}  // namespace

void add_solved_game(SolvedRecord& record, int64_t clock_ms, bool timed) {
  if (record.solved < kMostSolved) ++record.solved;
  if (timed && (record.best_ms < 0 || clock_ms < record.best_ms)) record.best_ms = clock_ms;
}

std::string format_solved_record(const SolvedRecord& record) {
  std::string best = record.best_ms < 0 ? kNoBest : std::to_string(record.best_ms);
  return std::string(kFirstLine) + "\nsolved " + std::to_string(record.solved) + "\nbest " + best + "\n";
}

std::optional<SolvedRecord> parse_solved_record(std::string_view text) {
  std::vector<std::string_view> v;
  if (text.size() > kMostSolvedRecordSize || !take_fields(text, kFirstLine, {"solved", "best"}, v)) return std::nullopt;
  SolvedRecord record;
  if (!parse_decimal(v[0], 0, kMostSolved, record.solved)) return std::nullopt;
  if (v[1] != kNoBest && !(record.solved > 0 && parse_decimal(v[1], 0, kMostClockMs, record.best_ms)))
    return std::nullopt;
  return record;
}
