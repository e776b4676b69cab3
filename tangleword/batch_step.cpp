#include "tangleword/batch_step.hpp"

#include <memory>
#include <string>

#include "core/puzzle/answer_key.hpp"
#include "core/puzzle/letter_map.hpp"
#include "tangleword/option_ids.hpp"
#include "tangleword/puzzle_seed.hpp"
#include "tangleword/puzzle_sheet.hpp"
#include "tangleword/puzzle_verdict.hpp"

LineCoding cryptogram_batch(const CommandLine& line, RandomGenerator& rng) {
  PuzzleSeed seed = puzzle_seed(line);
  tell_seed(seed);
  rng.seed_random(seed.value);
  LetterMap letter_map{};
  build_letter_map(rng, letter_map);
  LineCoding coding;
  coding.code = make_line_code(letter_map);
  if (std::optional<std::string> file = line.value(kAnswerKeyId))
    coding.answer_key = AnswerKey{*file, format_answer_key(seed.value, letter_map)};
  std::shared_ptr<std::string> verdict = line.has(kCheckId) ? std::make_shared<std::string>() : nullptr;
  if (line.has(kSheetId)) {
    coding.whole_result = sheet_result(line, letter_map, rng, verdict);
    if (verdict) tell_when_written(coding, verdict);
  } else if (verdict) {
    check_when_written(coding, letter_map);
  }
  return coding;
}
