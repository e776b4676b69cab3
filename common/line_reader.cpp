#include "line_reader.hpp"

#include <cstdint>
#include <cstring>

namespace {

bool is_edit_byte(char c) { return c == 8 || c == 10 || c == 13 || c == 26; }

}  // namespace

size_t find_edit_byte(std::string_view text) {
  // Eight bytes at a time: all four bytes sought lie below 27, and a word
  // holding no byte below 27 is passed over with a few arithmetic steps. The
  // test is exact for presence; tabs and other controls only cost a look.
  constexpr uint64_t ones = 0x0101010101010101u;
  const char* p = text.data();
  size_t n = text.size(), i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (((w - ones * 27) & ~w & ones * 0x80) == 0) continue;
    for (size_t j = i; j < i + 8; ++j)
      if (is_edit_byte(p[j])) return j;
  }
  for (; i < n; ++i)
    if (is_edit_byte(p[i])) return i;
  return n;
}

namespace {

// Whether text holds a BS, LF or Ctrl-Z. All three lie below 27: words with
// no byte below 27 are let through together, without a test per byte.
bool has_edit_byte_but_cr(std::string_view text) {
  constexpr uint64_t ones = 0x0101010101010101u;
  const char* p = text.data();
  size_t n = text.size(), i = 0;
  uint64_t below = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    below |= (w - ones * 27) & ~w;
  }
  if ((below & ones * 0x80) == 0) {
    for (; i < n; ++i)
      if (static_cast<unsigned char>(p[i]) < 27) break;
    if (i == n) return false;
  }
  for (char c : text)  // a tab or other control: each byte is looked at
    if (c == 8 || c == 10 || c == 26) return true;
  return false;
}

}  // namespace

bool next_file_line(InputStream& in, FileLine& line) {
  line.text_store.clear();
  line.echo_store.clear();
  bool in_place = true;  // the line may still be found whole in the buffer
  for (;;) {
    std::string_view ahead = in.buffered();
    if (ahead.empty()) break;
    if (in_place) {
      // The LF of the last line's CR LF is dropped before the line begins.
      size_t from = 0;
      while (from < ahead.size() && ahead[from] == 10) ++from;
      if (from == ahead.size()) {
        in.consume(ahead.size());
        continue;
      }
      in_place = false;  // one look per line keeps a long line linear
      const void* cr = std::memchr(ahead.data() + from, 13, ahead.size() - from);
      if (cr) {
        size_t end = static_cast<size_t>(static_cast<const char*>(cr) - ahead.data()) + 1;
        std::string_view text = ahead.substr(from, end - from);
        if (!has_edit_byte_but_cr(text.substr(0, text.size() - 1))) {
          line.text = line.echo = text;
          in.consume(end);
          return true;
        }
      }
    }
    size_t n = find_edit_byte(ahead);
    line.text_store.append(ahead.data(), n);
    line.echo_store.append(ahead.data(), n);
    if (n == ahead.size()) {
      in.consume(n);
      continue;
    }
    in.consume(n + 1);
    char c = ahead[n];
    if (c == 26) break;
    Edit e = edit_line(line.text_store, c);
    if (e != Edit::dropped) line.echo_store += c;
    if (e == Edit::ended) {
      line.text = line.text_store;
      line.echo = line.echo_store;
      return true;
    }
  }
  line.text = line.text_store;
  line.echo = line.echo_store;
  return false;
}

bool next_file_lines(InputStream& in, FileLine& lines) {
  std::string_view ahead = in.buffered();
  size_t from = 0;
  while (from < ahead.size() && ahead[from] == 10) ++from;
  size_t end = 0;  // just past the last CR taken into the run; 0 when none yet
  for (size_t start = from; start < ahead.size();) {
    const void* cr = std::memchr(ahead.data() + start, 13, ahead.size() - start);
    if (!cr) break;
    size_t at = static_cast<size_t>(static_cast<const char*>(cr) - ahead.data());
    if (has_edit_byte_but_cr(ahead.substr(start, at - start))) break;
    end = at + 1;
    if (end == ahead.size() || ahead[end] != 10) break;
    start = end + 1;
  }
  if (end == 0) {
    in.consume(from);
    return next_file_line(in, lines);
  }
  lines.text = lines.echo = ahead.substr(from, end - from);
  in.consume(end);
  return true;
}

bool read_file_line(InputStream& in, std::string& line, std::string& echo) {
  FileLine read;
  bool got = next_file_line(in, read);
  line.assign(read.text);
  echo.assign(read.echo);
  return got;
}
