#include "tangleword/solve_mode.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/base/messages.hpp"
#include "core/solver/cipher_text.hpp"
#include "core/solver/solver.hpp"
#include "core/text/text_bytes.hpp"
#include "terminal/console.hpp"
#include "terminal/screen.hpp"

void run_solve(const Program&, const CommandLine&, Session& s) {
  // The solution keeps each line end as it stood.
  std::string cipher = read_coded_whole(s, text_as_it_stands_code());
  Solution solution = solve_cryptogram(cipher);
  if (solution.letters == 0) fail_run(message::kNoLettersToSolve);

  std::string solved = decipher(cipher, solution.plain);
  // A last line without its line end, shown on the terminal the key is shown
  // on, is not run into. Asked before the output is closed.
  bool run_into =
      !solved.empty() && !is_line_end(solved.back()) && isatty(s.output_stream.fd()) && isatty(STDERR_FILENO);
  write_result(s, solved);
  finish_outputs(s);

  // The key is data, not a message: its two lines stand as they are, column under column.
  std::string key = run_into ? "\n" : "";
  key.append(message::kCipherLetters) += '\n';
  key.append(solution.plain.begin(), solution.plain.end()) += '\n';
  if (std::string marks = doubt_marks(solution.doubts); !marks.empty()) (key += marks) += '\n';
  flush_output_and(key);
  char margin[96];
  std::snprintf(margin, sizeof margin, message::kSolutionMargin, shown_margin(solution.margin), kClearMargin);
  print_formatted("%s\n", margin);
  if (!solution.reads_as_english) print_formatted("%s\n", message::kSolutionNotEnglish);
  if (std::string sentence = doubt_sentence(solution.doubts); !sentence.empty())
    print_formatted("%s\n", sentence.c_str());
  if (s.file_text.stopped_before_the_end()) print_note(message::kStoppedAtCtrlZ, s.input_name);
  if (!is_sure(solution)) console_abort(message::kNoSolutionStandsOut, 1);
  end_well(s);
}
