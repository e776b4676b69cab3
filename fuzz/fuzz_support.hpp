#pragma once
// Feeding fuzz bytes to the programs' own input path, and checking it.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/io/input_stream.hpp"
#include "core/text/line_code.hpp"
#include "core/text/line_reader.hpp"
#include "tests/oracles/plain_code.hpp"
#include "tests/oracles/text_model.hpp"

// Where the fuzz bytes come from: a file opened the way the programs open
// their input, or (the pipe fuzzers) a pipe fed in short writes and read
// through a small buffer, so that lines, CR LF pairs, backspaces and Ctrl-Z
// bytes fall across reads wherever the input puts them.
struct Source {
  size_t buffer_size = InputStream::kReadSize;  // the most bytes one read takes
  size_t write_size = 0;                        // bytes a write into the pipe; 0: a file
};

// The pipe fuzzers take one more byte: the read buffer's size and the
// writes' size, 1 to 16 each.
inline Source take_source(const uint8_t*& data, size_t& size) {
  Source source;
#ifdef FUZZ_THROUGH_PIPE
  if (size == 0) return source;
  source.buffer_size = 1 + (data[0] & 15);
  source.write_size = 1 + (data[0] >> 4);
  ++data;
  --size;
#else
  (void)data;
  (void)size;
#endif
  return source;
}

// Hands read an input stream over the bytes, from the source.
template <class Read>
void read_from(const Source& source, std::string_view bytes, Read read) {
  if (source.write_size == 0) {
    int fd = memfd_create("fuzz-input", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
    InputStream in(source.buffer_size);
    bool opened = in.open("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    if (!opened) std::abort();
    read(in);
    return;
  }
  static const bool no_sigpipe = (std::signal(SIGPIPE, SIG_IGN), true);
  (void)no_sigpipe;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
  std::thread writer([&source, bytes, fd = fds[1]] {
    // Ends early when the reader has stopped at a Ctrl-Z and closed its side.
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = ::write(fd, bytes.data() + done, std::min(source.write_size, bytes.size() - done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  });
  {
    InputStream in(source.buffer_size);
    bool opened = in.open("/proc/self/fd/" + std::to_string(fds[0]));
    ::close(fds[0]);
    if (!opened) std::abort();
    read(in);
  }
  writer.join();
}

// The first two bytes as a signed 16-bit key or seed; the rest is the text.
inline int16_t take_seed(const uint8_t*& data, size_t& size) {
  int16_t seed = static_cast<int16_t>(data[0] | (data[1] << 8));
  data += 2;
  size -= 2;
  return seed;
}

#define FUZZ_ASSERT(condition)                                                              \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

// code with its pair table, kept for a few keys: building the table for every
// input would take most of the fuzzer's time.
inline const LineCode& with_pairs(int key, const LineCode& code) {
  static std::map<int, LineCode> cache;
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  if (cache.size() >= 64) cache.clear();
  LineCode paired = code;
  prepare_coding(paired, CodingPath::plain);
  return cache.emplace(key, std::move(paired)).first->second;
}

// code on each vector path the machine has (the plain one is with_pairs).
inline std::vector<LineCode> on_vector_paths(const LineCode& code) {
  std::vector<LineCode> codes;
  for (CodingPath path : kCodingPaths)
    if (path != CodingPath::plain && machine_has(path)) {
      codes.push_back(code);
      prepare_coding(codes.back(), path);
    }
  return codes;
}

// Reads the bytes as the line loop does, a run of lines at a time, codes each
// run with code, and holds the echo, the coded output, the count of bytes
// left out and the note of a text cut short against the model's lines, taken
// one by one through expected (the plain rule for one stored line); then
// again with nothing echoed, as batch mode reads.
template <class Expected>
void check_runs(const Source& source, std::string_view bytes, const LineCode& code, Expected expected) {
  ModelText model = model_text(bytes);
  std::string want_out;
  size_t want_left_out = 0;
  for (const ModelLine& m : model.lines) {
    want_out += expected(m.line);
    if (code.printable_only)
      for (char c : std::string_view(m.line).substr(0, m.line.size() - 1))
        want_left_out += !is_printable(static_cast<unsigned char>(c));
  }

  read_from(source, bytes, [&](InputStream& in) {
    std::string echo, out, room;
    size_t left_out = 0;
    LineReader reader(in, [&echo](std::string_view shown) { echo += shown; });
    LineRun run;
    while (reader.next(run)) {
      room.resize(coded_room(run.bytes.size(), run.most_line_ends));
      Coded coded = code_lines(code, run.bytes, room.data());
      FUZZ_ASSERT(coded.size + 8 <= room.size());
      out.append(room.data(), coded.size);
      left_out += coded.left_out;
    }
    FUZZ_ASSERT(!in.read_failed());
    FUZZ_ASSERT(echo == model.console);
    FUZZ_ASSERT(out == want_out);
    FUZZ_ASSERT(left_out == want_left_out);
    // A pipe shows only what was read ahead of the Ctrl-Z; a file all of it.
    if (source.write_size == 0)
      FUZZ_ASSERT(reader.stopped_before_the_end() == model.stopped_early);
    else
      FUZZ_ASSERT(!reader.stopped_before_the_end() || model.stopped_early);
  });

  // Read once, as the programs read: the runs may hold backspaces and Ctrl-Z
  // bytes, which the coding pass meets and hands back; nothing echoed (batch
  // mode), then the echo made by the coding pass (the dialogue).
  for (bool echoed : {false, true}) {
    read_from(source, bytes, [&](InputStream& in) {
      std::string echo, out, room, shown;
      size_t left_out = 0;
      LineReader::Echo show;
      if (echoed) show = [&echo](std::string_view piece) { echo += piece; };
      LineReader reader(in, show, true);
      LineRun run;
      while (reader.next(run)) {
        room.resize(coded_room(run.bytes.size(), run.most_line_ends));
        shown.resize(echo_room(run.bytes.size(), run.most_line_ends));
        Coded coded = code_lines(code, run.bytes, room.data(), run.echo_from_code ? shown.data() : nullptr);
        FUZZ_ASSERT(coded.size + 8 <= room.size());
        FUZZ_ASSERT(coded.taken <= run.bytes.size());
        FUZZ_ASSERT(echoed || !run.echo_from_code);
        reader.took(coded.taken);
        if (run.echo_from_code) {
          FUZZ_ASSERT(coded.echo_size + 8 <= shown.size());
          reader.show_echo({shown.data(), coded.echo_size});
        }
        out.append(room.data(), coded.size);
        left_out += coded.left_out;
      }
      FUZZ_ASSERT(!in.read_failed());
      FUZZ_ASSERT(out == want_out);
      FUZZ_ASSERT(left_out == want_left_out);
      FUZZ_ASSERT(echo == (echoed ? model.console : std::string()));
      // A pipe shows only what was read ahead of the Ctrl-Z; a file all of it.
      if (source.write_size == 0)
        FUZZ_ASSERT(reader.stopped_before_the_end() == model.stopped_early);
      else
        FUZZ_ASSERT(!reader.stopped_before_the_end() || model.stopped_early);
    });
  }
}

// Read once with each line end kept as it stood, as the solver reads: the
// text as the model keeps it, on every path the code may be prepared for.
inline void check_kept(const Source& source, std::string_view bytes) {
  const std::string want = model_kept_text(bytes);
  for (CodingPath path : kCodingPaths) {
    if (!machine_has(path)) continue;
    LineCode code = text_as_it_stands_code();
    code.path = path;  // no pair table: the plain loop goes a byte at a time
    read_from(source, bytes, [&](InputStream& in) {
      std::string out, room;
      LineReader reader(in, {}, true);
      reader.keep_line_ends();
      LineRun run;
      while (reader.next(run)) {
        room.resize(coded_room(run.bytes.size(), run.most_line_ends));
        Coded coded = code_lines(code, run.bytes, room.data());
        FUZZ_ASSERT(coded.size + 8 <= room.size());
        FUZZ_ASSERT(coded.taken <= run.bytes.size());
        FUZZ_ASSERT(coded.left_out == 0);
        reader.took(coded.taken);
        out.append(room.data(), coded.size);
      }
      FUZZ_ASSERT(!in.read_failed());
      FUZZ_ASSERT(out == want);
    });
  }
}
