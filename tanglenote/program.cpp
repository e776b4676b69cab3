#include "tanglenote/program.hpp"

#include <algorithm>
#include <string_view>

#include "core/base/messages.hpp"
#include "core/base/versions.hpp"
#include "core/keysearch/find_key.hpp"
#include "run/shared_options.hpp"
#include "tanglenote/batch_step.hpp"
#include "tanglenote/encoder.hpp"
#include "tanglenote/find_key_mode.hpp"
#include "tanglenote/option_ids.hpp"

namespace {

// Three digits at most, so that a large number cannot wrap into the range.
const char* check_candidates(std::string_view value) {
  bool digits = !value.empty() && value.size() <= 3 &&
                std::all_of(value.begin(), value.end(), [](char d) { return d >= '0' && d <= '9'; });
  size_t n = digits ? std::stoul(std::string(value)) : 0;
  return n >= 1 && n <= kMostCandidates ? nullptr : message::kInvalidCandidates;
}

constexpr Option kOptions[] = {
    {kEncodeId, "encode", nullptr, "encode (the default)"},
    {kDecodeId, "decode", nullptr, "decode"},
    {kKeyFileId, "key-file", "FILE",
     "the key number is the first line of FILE; without\n"
     "this option it is asked on the terminal, unseen",
     RunKind::batch, check_file_name},
    {kFindKeyId, "find-key", nullptr,
     "list the keys that most likely encoded INPUT, best\n"
     "first, found from the text alone; status 1 when\n"
     "no key stands out",
     RunKind::batch, nullptr, 1},
    {kCandidatesId, "candidates", "N", "with --find-key: list N keys (1 to 100, default 5)", RunKind::batch,
     check_candidates},
    kPrintOption,
    kPrinterOption,
    kUnixTextOption,
    kHelpOption,
    kVersionOption,
    kCodingPathOption,
};

// A search for the key codes nothing and prints nothing.
constexpr Conflict kConflicts[] = {
    {kFindKeyId, kEncodeId},       {kFindKeyId, kDecodeId},         {kFindKeyId, kKeyFileId},
    {kFindKeyId, kPrintOption.id}, {kFindKeyId, kPrinterOption.id},
};
constexpr Need kNeeds[] = {{kCandidatesId, kFindKeyId}};
constexpr const char* kOtherUsages[] = {"--find-key [--candidates=N] [INPUT]"};
constexpr Mode kModes[] = {{kFindKeyId, message::kStdoutClosedForKeys, run_find_key}};

}  // namespace

const Program kTanglenote = {
    {"tanglenote", kTanglenoteVersion,
     "Encode or decode text with a key number.\n"
     "The key chooses one of at most 65,536 substitutions (some keys give the same\n"
     "tables), so anyone with the program can try every key in well under a second.\n"
     "It keeps a text from a casual reader, not from someone who wants to read it;\n"
     "for secrets use a real encryption tool."},
    {"Do you want to put the %s message in a file? (Y or N) ", "to receive the message.\n",
     "Do you want to print the %s message also? (Y or N) "},
    {kOptions, kConflicts, kNeeds, kOtherUsages},
    true,  // encoded and decoded text alike
    encoder_dialogue,
    encoder_batch,
    kModes,
};
