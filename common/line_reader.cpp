#include "line_reader.hpp"

#include <cstring>

namespace {

// How far text begins with whole lines that need no editing, each ended by
// CR LF: just past the last such LF, or 0. Checks blocks of bytes without a
// branch per line (the compiler can do a block in a few vector steps), so it
// may stop short of the last such line: the caller goes on line by line.
size_t plain_lines(std::string_view text) {
  constexpr size_t kBlock = 64;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  if (n == 0 || p[0] == kLineFeed) return 0;
  // Each block also looks at the byte after it: a CR must have its LF there.
  for (; i + kBlock < n; i += kBlock) {
    unsigned char bad = 0;
    for (size_t k = i; k < i + kBlock; ++k) {
      unsigned char c = p[k], d = p[k + 1];
      bad |= (c == kBackspace) | (c == kCtrlZ) | ((c == kReturn) ^ (d == kLineFeed));
    }
    if (bad) break;
  }
  // Every CR before i has its LF, and every LF up to i its CR.
  if (i == 0) return 0;
  size_t end = i + 1;  // back to the last LF
  while (end > 0 && p[end - 1] != kLineFeed) --end;
  return end;
}
}  // namespace

size_t find_edit_byte(std::string_view text) {
  // Most words pass one cheap test; only a word that fails it gets the exact one.
  const char* p = text.data();
  size_t n = text.size(), i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w = load_word(p + i);
    if (!may_hold_edit_bytes(w)) continue;
    if (uint64_t found = edit_bytes(w)) return i + first_flagged(found);
  }
  for (; i < n; ++i)
    if (is_edit_byte(p[i])) return i;
  return n;
}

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
      while (from < ahead.size() && ahead[from] == kLineFeed) ++from;
      if (from == ahead.size()) {
        in.consume(ahead.size());
        continue;
      }
      in_place = false;  // one look per line keeps a long line linear
      size_t at = from + find_edit_byte(ahead.substr(from));
      if (at < ahead.size() && ahead[at] == kReturn) {
        line.text = line.echo = ahead.substr(from, at + 1 - from);
        in.consume(at + 1);
        return true;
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
    if (c == kCtrlZ) break;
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
  while (from < ahead.size() && ahead[from] == kLineFeed) ++from;
  size_t end = 0;  // just past the last CR taken into the run; 0 when none yet
  size_t start = from;
  if (size_t plain = plain_lines(ahead.substr(from))) {
    end = from + plain - 1;
    start = from + plain;
  }
  while (start < ahead.size()) {
    size_t at = start + find_edit_byte(ahead.substr(start));
    if (at == ahead.size() || ahead[at] != kReturn) break;
    end = at + 1;
    if (end == ahead.size() || ahead[end] != kLineFeed) break;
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
