#include "tangleword/puzzle_text.hpp"

#include <string_view>

#include "core/text/line_code.hpp"

namespace {

LineCode puzzle_code(const LetterMap& letter_map) {
  LineCode code = make_line_code(letter_map);
  // One LF for each line end: the puzzle file's spacing is not the puzzle's.
  code.line_end[0] = '\n';
  code.line_end_size = 1;
  return code;
}

}  // namespace

std::vector<std::string> read_puzzle(Session& s, const LetterMap& letter_map, const TextLimit& limit) {
  // Each run split into its lines as it comes: the text is never held twice.
  std::vector<std::string> puzzle;
  bool line_open = false;  // the last line has had no line end yet
  read_coded_within(s, puzzle_code(letter_map), limit, [&](std::string_view run) {
    while (!run.empty()) {
      if (!line_open) puzzle.emplace_back();
      size_t end = run.find('\n');
      puzzle.back() += run.substr(0, end);
      line_open = end == std::string_view::npos;
      run.remove_prefix(line_open ? run.size() : end + 1);
    }
  });
  if (!puzzle.empty()) puzzle.back().shrink_to_fit();
  return puzzle;
}

std::string read_puzzle_text(Session& s, const LetterMap& letter_map, const TextLimit& limit) {
  return read_coded_whole(s, puzzle_code(letter_map), limit);
}
