#pragma once
// What the line reader must make of a file, worked out another way: cut at
// the first Ctrl-Z, split after each CR, drop the unfinished tail, then drop
// LF bytes and let each backspace take back the byte before it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "line_reader.hpp"
#include "streams.hpp"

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

// The bytes as a file opened the way the programs open their input.
inline bool open_bytes(std::string_view bytes, InputStream& in) {
  int fd = memfd_create("fuzz-input", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  bool opened = in.open("/proc/self/fd/" + std::to_string(fd));
  ::close(fd);
  return opened;
}

// The first two bytes as a signed 16-bit key or seed; the rest is the text.
inline int16_t take_seed(const uint8_t*& data, size_t& size) {
  int16_t seed = static_cast<int16_t>(data[0] | (data[1] << 8));
  data += 2;
  size -= 2;
  return seed;
}

#define FUZZ_ASSERT(condition)                                                    \
  do {                                                                            \
    if (!(condition)) {                                                           \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)

// Reads every line through read_file_line and holds it against the model;
// each finished line goes to check (the line with its CR).
template <class Check>
void read_all_lines(std::string_view bytes, Check check) {
  InputStream in;
  FUZZ_ASSERT(open_bytes(bytes, in));
  ModelText model = model_text(bytes);
  std::string line, echo;
  size_t count = 0;
  while (read_file_line(in, line, echo)) {
    FUZZ_ASSERT(count < model.lines.size());
    FUZZ_ASSERT(line == model.lines[count].line);
    FUZZ_ASSERT(echo == model.lines[count].echo);
    check(line);
    ++count;
  }
  FUZZ_ASSERT(count == model.lines.size());
  FUZZ_ASSERT(echo == model.tail_echo);
  FUZZ_ASSERT(!in.read_failed());
}
