#include "tangleword/puzzle_text.hpp"

#include <string_view>

#include "core/text/line_code.hpp"

std::vector<std::string> read_puzzle(Session& s, const LetterMap& letter_map) {
  LineCode code = make_line_code(letter_map);
  // One LF for each line end: the puzzle file's spacing is not the puzzle's.
  code.line_end[0] = '\n';
  code.line_end_size = 1;
  std::string coded;
  read_coded(s, code, [&coded](std::string_view run) {
    coded += run;
    return true;
  });
  std::vector<std::string> puzzle;
  std::string_view rest = coded;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    puzzle.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return puzzle;
}
