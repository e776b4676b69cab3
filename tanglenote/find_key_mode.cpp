#include "tanglenote/find_key_mode.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/note/find_key.hpp"
#include "core/base/messages.hpp"
#include "core/io/output_stream.hpp"
#include "core/io/input_stream.hpp"
#include "core/text/text_bytes.hpp"
#include "run/batch.hpp"
#include "run/session.hpp"
#include "tanglenote/option_keys.hpp"
#include "terminal/console.hpp"

namespace {

constexpr size_t kShownCharacters = 56;  // of a decoding: a line of 80 with one key and its score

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
// apart by commas. The decoding holds no tab.
std::string candidate_line(const KeyCandidate& candidate) {
  std::string line;
  for (int16_t key : candidate.keys) {
    if (!line.empty()) line += ',';
    line += std::to_string(key);
  }
  char score[32];
  std::snprintf(score, sizeof score, "\t%.3f\t", candidate.score);
  return line + score + start_of(candidate.decoding) + '\n';
}

[[noreturn]] void find(const Program& program, const CommandLine& line) {
  // Known before a closed one is opened on /dev/null.
  bool stdout_closed = fcntl(STDOUT_FILENO, F_GETFD) < 0;
  open_standard_streams();  // a failure here is reported as any other
  console_open_batch(program.id.name);
  if (stdout_closed) console_abort(message::kStdoutClosedForKeys, 2);
  Session& s = start_session({});  // nothing is echoed
  open_batch_input(s, name_batch_input(s, line.operands));

  std::string sample = read_key_sample(s.file_text);
  if (s.input_stream.read_failed()) fail(message::kCannotRead, s.input_name, reason(s.input_stream.error()));
  std::optional<std::string> wanted = line.value(kCandidatesKey);
  KeySearch search = find_key(sample, wanted ? std::stoul(*wanted) : kDefaultCandidates);
  if (search.characters == 0) fail(message::kNoEncodedText, s.input_name);

  OutputStream out;
  out.adopt(STDOUT_FILENO);
  for (const KeyCandidate& candidate : search.candidates) out.write(candidate_line(candidate));
  out.deliver();
  check_write(out, message::kStandardOutput);

  char margin[96];
  std::snprintf(margin, sizeof margin, message::kKeyMargin, search.margin, kClearMargin);
  print_formatted("%s\n", margin);
  if (!stands_out(search)) console_abort(message::kNoKeyStandsOut, 1);
  console_exit(0);
}

}  // namespace

void run_find_key(const Program& program, const CommandLine& line) {
  try {
    find(program, line);
  } catch (const RunFailure& failure) {
    abort_run(failure);
  }
}
