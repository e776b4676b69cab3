#include "core/base/number.hpp"

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// At least one decimal digit and nothing else.
bool only_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!is_digit(c)) return false;
  return true;
}
}  // namespace

bool parse_number(std::string_view text, int16_t& value) {
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
    while (i < text.size() && is_blank(text[i])) ++i;
  }
  uint16_t magnitude = 0;
  bool any_digit = false;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    magnitude = static_cast<uint16_t>(magnitude * 10u + static_cast<unsigned>(text[i] - '0'));
    any_digit = true;
  }
  if (!any_digit) return false;
  if (negative) magnitude = static_cast<uint16_t>(0u - magnitude);
  value = static_cast<int16_t>(magnitude);
  return true;
}

bool parse_whole_number(std::string_view text, int16_t& value) {
  std::string_view digits = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
  return only_digits(digits) && parse_number(text, value);
}

bool parse_count(std::string_view text, int most, int& value) {
  if (!only_digits(text)) return false;
  int n = 0;
  for (char c : text) {
    int digit = c - '0';
    if (n > (most - digit) / 10) return false;
    n = n * 10 + digit;
  }
  value = n;
  return true;
}

bool parse_typed_number(std::string_view text, int16_t& value) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return parse_whole_number(text, value);
}
