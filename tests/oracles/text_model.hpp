#pragma once
// What the line reader must make of a file, worked out another way (the
// fuzzers and the tests hold the programs against it): cut at the first
// Ctrl-Z; cut into lines after each CR, after each LF that does not come
// right after a CR, and at the end; the LF after a CR goes with it; in each
// line every backspace takes back the byte before it; every line that ended
// is kept, and the last one, unended, when a byte of it is left.
#include <string>
#include <string_view>
#include <vector>

struct ModelLine {
  std::string line;  // the edited line, CR last
  std::string echo;  // what the console shows of it: every stored byte, then CR LF
};

struct ModelText {
  std::vector<ModelLine> lines;  // the lines kept, in order
  std::string console;           // all the console shows of the text
  bool stopped_early = false;    // a Ctrl-Z ended the text before the last byte
};

inline ModelText model_text(std::string_view bytes) {
  ModelText text;
  size_t ctrl_z = bytes.find('\x1a');
  text.stopped_early = ctrl_z != std::string_view::npos && ctrl_z + 1 < bytes.size();
  bytes = bytes.substr(0, ctrl_z);

  auto add = [&text](std::string_view segment, bool ended) {
    std::string line, shown;
    for (char c : segment) {
      if (c == '\b') {
        if (!line.empty()) line.pop_back();
        continue;
      }
      line += c;
      shown += c;
    }
    if (!ended && line.empty()) {
      if (!shown.empty()) text.console += shown + "\n";
      return;
    }
    ModelLine m{line + "\r", shown + "\r\n"};
    text.console += m.echo;
    text.lines.push_back(m);
  };
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    add(bytes.substr(start, i - start), true);
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  add(bytes.substr(start), false);
  return text;
}

// The text as the same rules read it with each line end kept as it stood (CR,
// LF or CR LF) and nothing added: cut at the first Ctrl-Z; a backspace takes
// back the byte before it in its line, never a line end.
inline std::string model_kept_text(std::string_view bytes) {
  std::string read;
  size_t line = 0;  // where the current line starts in read
  for (char c : bytes.substr(0, bytes.find('\x1a'))) {
    if (c == '\b') {
      if (read.size() > line) read.pop_back();
    } else {
      read += c;
      if (c == '\r' || c == '\n') line = read.size();
    }
  }
  return read;
}
