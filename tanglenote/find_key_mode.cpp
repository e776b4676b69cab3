#include "tanglenote/find_key_mode.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/base/messages.hpp"
#include "core/io/input_stream.hpp"
#include "core/io/output_stream.hpp"
#include "core/keysearch/find_key.hpp"
#include "core/text/line_code.hpp"
#include "core/text/text_bytes.hpp"
#include "run/session.hpp"
#include "run/verdict_report.hpp"
#include "tanglenote/option_ids.hpp"
#include "terminal/console.hpp"

namespace {

constexpr size_t kShownCharacters = 56;  // of a decoding: a line of 80 with one key and its score
// Keys of one decoding listed on its line: at seven columns a key at most,
// with the score and the decoding within a screen of 80 x 24.
constexpr size_t kShownKeys = 200;

// The start of a decoding on one line: each run of line ends as one blank.
std::string start_of(std::string_view decoding) {
  std::string shown;
  bool line_ended = false;
  for (char c : decoding) {
    if (shown.size() == kShownCharacters) break;
    if (is_line_end(c)) {
      line_ended = !shown.empty();
      continue;
    }
    if (line_ended) {
      shown += ' ';
      line_ended = false;
      if (shown.size() == kShownCharacters) break;
    }
    shown += c;
  }
  return shown;
}

// KEYS, SCORE and the start of the decoding, apart by tabs; KEYS ascending and
// apart by commas, the first kShownKeys and how many more. The decoding holds no tab.
std::string candidate_line(const KeyCandidate& candidate) {
  std::string line;
  for (size_t i = 0; i < candidate.keys.size() && i < kShownKeys; ++i) {
    if (!line.empty()) line += ',';
    line += std::to_string(candidate.keys[i]);
  }
  if (candidate.keys.size() > kShownKeys)
    line += filled(message::kMoreKeys, {std::to_string(candidate.keys.size() - kShownKeys)});
  char score[32];
  std::snprintf(score, sizeof score, "\t%.3f\t", candidate.score);
  return line + score + start_of(candidate.decoding) + '\n';
}

}  // namespace

void run_find_key(const Program&, const CommandLine& line, Session& s) {
  // The text's first bytes by the line rules, as it would be decoded; no
  // more of it is read, however long its first line.
  std::string sample;
  s.file_text.want_at_most(kKeySampleSize);
  read_coded(s, plain_text_code(), [&sample](std::string_view run) {
    sample.append(run.substr(0, kKeySampleSize - sample.size()));
    return sample.size() < kKeySampleSize;
  });
  if (s.input_stream.read_failed()) fail_run(message::kCannotRead, s.input_name, reason(s.input_stream.error()));
  std::optional<std::string> wanted = line.value(kCandidatesId);
  KeySearch search = find_key(sample, wanted ? std::stoul(*wanted) : kDefaultCandidates);
  if (search.characters == 0) fail_after_notes(s, message::kNoEncodedText, s.input_name);

  begin_output(s);
  for (const KeyCandidate& candidate : search.candidates) write_result(s, candidate_line(candidate));
  finish_outputs(s);
  end_with_verdict(s, search.verdict, {message::kKeyMargin, message::kNotEnglish, message::kNoKeyStandsOut});
}
