#include "tangleword/solve_mode.hpp"

#include <unistd.h>

#include <string>

#include "core/base/messages.hpp"
#include "core/solver/cipher_text.hpp"
#include "core/solver/solver.hpp"
#include "core/text/text_bytes.hpp"
#include "run/verdict_report.hpp"
#include "terminal/console.hpp"
#include "terminal/screen.hpp"

void run_solve(const Program&, const CommandLine&, Session& s) {
  // The solution keeps each line end as it stood.
  std::string cipher = read_coded_whole(s, text_as_it_stands_code(), {kMostHeldText, message::kTooLongToSolve});
  Solution solution = solve_cryptogram(cipher);
  if (solution.letters == 0) fail_after_notes(s, message::kNoLettersToSolve);

  std::string solved = decipher(cipher, solution.plain);
  // A last line without its line end, shown on the terminal the key is shown
  // on, is not run into. Asked before the output is closed.
  bool run_into =
      !solved.empty() && !is_line_end(solved.back()) && isatty(s.output_stream.fd()) && isatty(STDERR_FILENO);
  begin_output(s);
  write_result(s, solved);
  finish_outputs(s);

  // The key is data, not a message: its two lines stand as they are, column under column.
  std::string key = run_into ? "\n" : "";
  key.append(message::kCipherLetters) += '\n';
  key.append(solution.plain.begin(), solution.plain.end()) += '\n';
  if (std::string marks = doubt_marks(solution.doubts); !marks.empty()) (key += marks) += '\n';
  flush_output_and(key);
  end_with_verdict(s, solution.verdict,
                   {message::kSolutionMargin, message::kSolutionNotEnglish, message::kNoSolutionStandsOut},
                   doubt_sentence(solution.doubts));
}
