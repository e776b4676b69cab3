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

bool next_file_line(InputStream& in, FileLine& line) {
  line.text_store.clear();
  line.echo_store.clear();
  for (;;) {
    std::string_view ahead = in.buffered();
    if (ahead.empty()) break;
    size_t n = find_edit_byte(ahead);
    // Nothing stored yet and the CR in the buffer: the line is there as it stands.
    if (n < ahead.size() && ahead[n] == 13 && line.echo_store.empty()) {
      line.text = line.echo = ahead.substr(0, n + 1);
      in.consume(n + 1);
      return true;
    }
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

bool read_file_line(InputStream& in, std::string& line, std::string& echo) {
  FileLine read;
  bool got = next_file_line(in, read);
  line.assign(read.text);
  echo.assign(read.echo);
  return got;
}
