#include "tangleword/program.hpp"

#include <climits>
#include <cstdint>

#include "core/base/messages.hpp"
#include "core/base/number.hpp"
#include "core/base/versions.hpp"
#include "core/puzzle/sheet.hpp"
#include "run/shared_options.hpp"
#include "tangleword/batch_step.hpp"
#include "tangleword/cryptogram.hpp"
#include "tangleword/option_ids.hpp"
#include "tangleword/play.hpp"
#include "tangleword/puzzle_sheet.hpp"
#include "tangleword/solve_mode.hpp"

namespace {

const char* check_seed(std::string_view value) {
  int16_t seed = 0;
  return parse_whole_number(value, seed) ? nullptr : message::kInvalidSeed;
}

const char* check_width(std::string_view value) {
  int width = 0;
  bool fits = parse_count(value, kSheetWidthMost, width) && width >= kSheetWidthLeast;
  return fits ? nullptr : message::kInvalidWidth;
}

const char* check_give(std::string_view value) {
  int give = 0;
  return value == kGiveAuto || parse_count(value, INT_MAX, give) ? nullptr : message::kInvalidGive;
}

constexpr Option kOptions[] = {
    {kSeedId, "seed", "N",
     "seed the letters with the whole number N; without\n"
     "this option the clock does, and the seed is shown",
     RunKind::batch, check_seed},
    {kAnswerKeyId, "answer-key", "FILE", "also write the answer key into FILE", RunKind::batch, check_file_name},
    {kSheetId, "sheet", nullptr,
     "write a puzzle sheet to solve with a pencil: the\n"
     "puzzle with writing lines, and the letter count"},
    {kWidthId, "width", "WIDTH", "the sheet's puzzle at most WIDTH columns wide\n(20 to 200, default 64)",
     RunKind::batch, check_width},
    {kGiveId, "give", "N",
     "give N of the puzzle's letters away on the sheet;\n"
     "auto: the fewest that make it read one way",
     RunKind::batch, check_give},
    {kCheckId, "check", nullptr,
     "tell whether the puzzle reads one way from its text,\n"
     "or how many letters to give so that it does",
     RunKind::batch},
    {kPlayId, "play", nullptr,
     "solve the puzzle on the terminal; the text comes\n"
     "from INPUT or a file or pipe on standard input",
     RunKind::batch, nullptr, 1},
    {kNoClockId, "no-clock", nullptr, "--play: no clock on the screen or in the end line", RunKind::batch},
    {kNewId, "new", nullptr, "--play: a fresh game, not the one kept of this text", RunKind::batch},
    {kPuzzleId, "puzzle", nullptr,
     "--play: the text is a cryptogram already, played as\n"
     "it stands; the solver works out its answer",
     RunKind::batch},
    {kSolveId, "solve", nullptr,
     "find the plain text of the cryptogram in INPUT\n"
     "from the text alone: the solution to OUTPUT,\n"
     "its key on standard error"},
    kPrintOption,
    kPrinterOption,
    kUnixTextOption,
    kHelpOption,
    kVersionOption,
    kCodingPathOption,
};

// The solving screen has no output file, no printer and no sheet.
constexpr Conflict kConflicts[] = {
    {kPlayId, kSheetId},
    {kPlayId, kPrintOption.id},
    {kPlayId, kPrinterOption.id},
    {kPlayId, kAnswerKeyId},
    {kPlayId, kUnixTextOption.id},
    {kPlayId, kWidthId},
    {kPlayId, kGiveId},
    {kPlayId, kCheckId},
    // The solver takes its text and nothing else.
    {kSolveId, kSeedId},
    {kSolveId, kAnswerKeyId},
    {kSolveId, kSheetId},
    {kSolveId, kWidthId},
    {kSolveId, kGiveId},
    {kSolveId, kCheckId},
    {kSolveId, kPlayId},
    {kSolveId, kPrintOption.id},
    {kSolveId, kPrinterOption.id},
    {kSolveId, kUnixTextOption.id},
    {kSolveId, kCodingPathOption.id},
    // A cryptogram from elsewhere is played as it stands: no seed makes it.
    {kPuzzleId, kSeedId},
};

// The sheet's and the game's own options mean nothing elsewhere.
constexpr Need kNeeds[] = {
    {kWidthId, kSheetId}, {kGiveId, kSheetId}, {kNoClockId, kPlayId}, {kNewId, kPlayId}, {kPuzzleId, kPlayId}};
constexpr const char* kOtherUsages[] = {"--play [-s N] [--no-clock] [--new] [INPUT]",
                                        "--play --puzzle [--no-clock] [--new] [INPUT]", "--solve [INPUT [OUTPUT]]"};
constexpr Mode kModes[] = {{kPlayId, nullptr, run_play}, {kSolveId, message::kStdoutClosed, run_solve}};

}  // namespace

const Program kTangleword = {
    {"tangleword", kTanglewordVersion, "Make a cryptogram puzzle from text."},
    {"Do you want to put the cryptogram in a file? (Y or N) ", "to receive the cryptogram.\n",
     "Do you want to print the cryptogram also? (Y or N) "},
    {kOptions, kConflicts, kNeeds, kOtherUsages},
    false,  // the puzzle passes every byte of the text
    cryptogram_dialogue,
    cryptogram_batch,
    kModes,
};
