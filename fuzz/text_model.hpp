#pragma once
// What the line reader must make of a file, worked out another way (the
// fuzzers and the tests hold the programs against it): cut at the first
// Ctrl-Z, split after each CR, drop the unfinished tail, then drop LF bytes
// and let each backspace take back the byte before it.
#include <string>
#include <string_view>
#include <vector>

struct ModelLine {
  std::string line;  // the edited line, its CR last
  std::string echo;  // every byte that was stored, backspaced ones included
};

struct ModelText {
  std::vector<ModelLine> lines;  // the finished lines, in order
  std::string tail_echo;         // echo of the unfinished line that is dropped
};

inline ModelLine edit_segment(std::string_view segment) {
  ModelLine m;
  for (char c : segment) {
    if (c == '\n') continue;
    if (c == '\b') {
      if (!m.line.empty()) m.line.erase(m.line.size() - 1);
      continue;
    }
    m.line.push_back(c);
    m.echo.push_back(c);
  }
  return m;
}

inline ModelText model_text(std::string_view bytes) {
  ModelText text;
  bytes = bytes.substr(0, bytes.find('\x1a'));
  size_t cr;
  while ((cr = bytes.find('\r')) != std::string_view::npos) {
    text.lines.push_back(edit_segment(bytes.substr(0, cr + 1)));
    bytes.remove_prefix(cr + 1);
  }
  text.tail_echo = edit_segment(bytes).echo;
  return text;
}
