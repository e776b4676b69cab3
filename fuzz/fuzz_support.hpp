#pragma once
// Feeding fuzz bytes to the programs' own input path, and checking it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "line_code.hpp"
#include "line_reader.hpp"
#include "plain_code.hpp"
#include "streams.hpp"
#include "text_model.hpp"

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

// Reads every line through next_file_line and holds it against the model;
// each finished line goes to check (the line with its CR).
template <class Check>
void read_all_lines(std::string_view bytes, Check check) {
  InputStream in;
  FUZZ_ASSERT(open_bytes(bytes, in));
  ModelText model = model_text(bytes);
  FileLine read;
  std::string line, echo;
  size_t count = 0;
  for (bool more = true; more;) {
    more = next_file_line(in, read);
    line.assign(read.text);
    echo.assign(read.echo);
    if (!more) break;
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

// code with its pair table, kept for a few keys: building the table for every
// input would take most of the fuzzer's time.
inline const LineCode& with_pairs(int key, const LineCode& code) {
  static std::map<int, LineCode> cache;
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  if (cache.size() >= 64) cache.clear();
  LineCode paired = code;
  build_pairs(paired);
  return cache.emplace(key, std::move(paired)).first->second;
}

// Reads the bytes as the line loop does, a run of lines at a time, codes each
// run with code, and holds the echo and the coded output against the model's
// lines taken one by one through expected (the plain rule for one stored line).
template <class Expected>
void check_runs(std::string_view bytes, const LineCode& code, Expected expected) {
  InputStream in;
  FUZZ_ASSERT(open_bytes(bytes, in));
  ModelText model = model_text(bytes);
  std::string want_echo, want_out;
  for (const auto& l : model.lines) {
    want_echo += l.echo + "\n";  // the line end shown after each line
    want_out += expected(l.line);
  }
  want_echo += model.tail_echo;

  std::string echo, out, room;
  FileLine run;
  bool more;
  do {
    more = next_file_lines(in, run);
    echo += run.echo;
    if (!more) break;
    echo += '\n';
    room.resize(coded_room(run.text.size()));
    out.append(room.data(), code_lines(code, run.text, room.data()));
  } while (more);
  FUZZ_ASSERT(echo == want_echo);
  FUZZ_ASSERT(out == want_out);
}
