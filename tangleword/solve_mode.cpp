#include "tangleword/solve_mode.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/base/messages.hpp"
#include "core/text/text_bytes.hpp"
#include "core/word/cipher_text.hpp"
#include "core/word/solver.hpp"
#include "terminal/console.hpp"
#include "terminal/screen.hpp"

void run_solve(const Program&, const CommandLine&, Session& s) {
  // Read here, not coded by line: the solution keeps each line end as it stood.
  CipherText cipher = read_cipher_text(s.input_stream);
  if (s.input_stream.read_failed()) fail_run(message::kCannotRead, s.input_name, reason(s.input_stream.error()));
  Solution solution = solve_cryptogram(cipher.text);
  if (solution.letters == 0) fail_run(message::kNoLettersToSolve);

  std::string solved = apply_key(cipher.text, solution.plain);
  // A last line without its line end, shown on the terminal the key is shown
  // on, is not run into. Asked before the output is closed.
  bool run_into = !solved.empty() && !is_line_end(solved.back()) && isatty(s.output_stream.fd()) &&
                  isatty(STDERR_FILENO);
  write_result(s, solved);
  finish_outputs(s);

  // The key is data, not a message: its two lines stand as they are, column under column.
  std::string key = run_into ? "\n" : "";
  key.append(message::kCipherLetters) += '\n';
  key.append(solution.plain.begin(), solution.plain.end()) += '\n';
  flush_output_and(key);
  // Rounded down, so that a margin shown as the threshold stands out.
  char margin[96];
  std::snprintf(margin, sizeof margin, message::kSolutionMargin, std::floor(solution.margin * 100) / 100,
                kClearMargin);
  print_formatted("%s\n", margin);
  if (!solution.reads_as_english) print_formatted("%s\n", message::kSolutionNotEnglish);
  if (cipher.stopped_early) print_note(message::kStoppedAtCtrlZ, s.input_name);
  if (!stands_out(solution)) console_abort(message::kNoSolutionStandsOut, 1);
  end_well(s);
}
