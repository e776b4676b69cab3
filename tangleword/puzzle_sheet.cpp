#include "tangleword/puzzle_sheet.hpp"

#include <climits>
#include <optional>

#include "core/base/messages.hpp"
#include "core/base/number.hpp"
#include "core/puzzle/puzzle_letters.hpp"
#include "core/puzzle/sheet.hpp"
#include "tangleword/option_ids.hpp"
#include "tangleword/puzzle_text.hpp"
#include "tangleword/puzzle_verdict.hpp"

namespace {

// An option's whole number, checked by the parse, or the default.
int given_number(const CommandLine& line, int key, int otherwise) {
  std::optional<std::string> value = line.value(key);
  int n = 0;
  if (!value || !parse_count(*value, INT_MAX, n)) return otherwise;
  return n;
}

}  // namespace

std::function<ResultWriter(Session& s)> sheet_result(const CommandLine& line, const LetterMap& letter_map,
                                                     const RandomGenerator& rng,
                                                     const std::shared_ptr<std::string>& verdict) {
  int width = given_number(line, kWidthId, kSheetWidthDefault);
  bool give_auto = line.value(kGiveId) == kGiveAuto;
  int give = given_number(line, kGiveId, 0);
  return [width, give, give_auto, letter_map, rng, verdict](Session& s) {
    RandomGenerator draw = rng;  // each call draws as from right after the map
    std::string puzzle = read_puzzle_text(s, letter_map, {kMostHeldText, message::kTooLongForSheet});
    LetterCounts counts = count_letters(puzzle);
    if (int different = different_letters(counts); give > different)
      fail_after_notes(s, filled(message::kTooManyGiven, {std::to_string(different), std::to_string(give)}));
    LetterTable given = draw_given_letters(draw, letter_map, counts, give);
    std::string last_line;  // --give=auto: how many it gave
    if (give_auto || verdict) {
      PuzzleCheck check = check_made_puzzle(puzzle, letter_map);
      if (verdict) *verdict = verdict_of(check);
      if (give_auto) {
        given = letters_to_give(check, letter_map);
        std::string n = check.give.size() == 1 ? "1 letter" : std::to_string(check.give.size()) + " letters";
        last_line = filled(
            check.one_way || check.no_letters ? message::kSheetGiven : message::kSheetGivenMayReadOtherwise, {n});
      }
    }
    // Made a piece at a time as it is written: only the puzzle is held whole.
    return ResultWriter([puzzle = std::move(puzzle), width, given, last_line](const auto& put) {
      write_sheet(puzzle, width, given, put);
      if (!last_line.empty()) put("\n" + last_line + "\n");
    });
  };
}
