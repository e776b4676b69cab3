/*
 * Reads strictly laid out text: take_fields cuts it into values by a fixed list of keys, and
 * parse_decimal turns a value into a number.
 */
#include "core/game/kept_fields.hpp"

bool take_fields(std::string_view text, std::string_view first, std::initializer_list<std::string_view> keys,
                 std::vector<std::string_view>& values) {
  values.clear();
  // The text must be longer than first, so that the character after it can be looked at.
  if (text.size() <= first.size() || text.substr(0, first.size()) != first || text[first.size()] != '\n') return false;
  text.remove_prefix(first.size() + 1);
  for (std::string_view key : keys) {
    size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    std::string_view line = text.substr(0, end);
    if (line.size() < key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ') return false;
    // The values are views into text, so its characters must outlive them. An empty value passes
    // as long as its blank stands.
    values.push_back(line.substr(key.size() + 1));
    text.remove_prefix(end + 1);
  }
  return text.empty();  // no lines left over
}

bool parse_decimal(std::string_view text, int64_t least, int64_t most, int64_t& value) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // Eighteen digits fit in int64_t, so the sum below cannot overflow.
  if (text.empty() || text.size() > 18 || (text[0] == '0' && text.size() > 1)) return false;
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  // "-0" would not be written back the same.
  if (negative && n == 0) return false;
  value = negative ? -n : n;
  return value >= least && value <= most;
}
