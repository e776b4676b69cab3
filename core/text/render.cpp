#include "core/text/render.hpp"

#include <cwchar>

namespace {
char caret_letter(unsigned char c) { return static_cast<char>(c == 127 ? '?' : c + 64); }
}  // namespace

Shown caret(unsigned char c) { return {{'^', caret_letter(c)}, 2, 2}; }

Shown invalid_high(unsigned char c) {
  unsigned char low = c & 0x7F;
  if (is_control(low)) return {{'M', '-', '^', caret_letter(low)}, 4, 4};
  return {{'M', '-', static_cast<char>(low)}, 3, 3};
}

Shown hex_escape(unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  return {{'\\', 'x', kHex[c >> 4], kHex[c & 15]}, 4, 4};
}

size_t utf8_continuations(unsigned char c) {
  if (c < 0xC2 || c > 0xF4) return 0;
  return c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
}

bool continues_utf8(std::string_view held, unsigned char c) {
  if ((c & 0xC0) != 0x80) return false;
  return !(held.size() == 1 && static_cast<unsigned char>(held[0]) == 0xC2 && c < 0xA0);
}

int glyph_width(std::string_view utf8) {
  std::mbstate_t state{};
  wchar_t wide;
  if (std::mbrtowc(&wide, utf8.data(), utf8.size(), &state) != utf8.size()) return 1;
  int width = wcwidth(wide);
  return width < 0 ? 1 : width;
}

namespace {

// The length of the valid UTF-8 character at the start of text that is no
// C1 control; 0 when there is none (overlong forms and surrogates included).
size_t valid_character(std::string_view text) {
  unsigned char lead = static_cast<unsigned char>(text[0]);
  size_t need = utf8_continuations(lead);
  if (need == 0 || text.size() <= need) return 0;
  unsigned char second = static_cast<unsigned char>(text[1]);
  unsigned char low = 0x80, high = 0xBF;
  if (lead == 0xC2)
    low = 0xA0;  // U+0080-U+009F are the C1 controls
  else if (lead == 0xE0)
    low = 0xA0;  // overlong
  else if (lead == 0xED)
    high = 0x9F;  // surrogates
  else if (lead == 0xF0)
    low = 0x90;  // overlong
  else if (lead == 0xF4)
    high = 0x8F;  // beyond U+10FFFF
  if (second < low || second > high) return 0;
  for (size_t i = 2; i <= need; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  return need + 1;
}

// U+202A to U+202E and U+2066 to U+2069: embeddings, overrides and isolates,
// which reorder the text around them as a terminal shows it.
bool is_direction_control(std::string_view character) {
  if (character.size() != 3 || character[0] != '\xE2') return false;
  unsigned char second = static_cast<unsigned char>(character[1]);
  unsigned char third = static_cast<unsigned char>(character[2]);
  return (second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

}  // namespace

std::string shown_safely(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (is_control(c)) {
      Shown s = caret(c);
      shown.append(s.text, s.size);
      ++i;
    } else if (c < 0x80) {
      shown += static_cast<char>(c);
      ++i;
    } else if (size_t n = valid_character(name.substr(i)); n > 0 && !is_direction_control(name.substr(i, n))) {
      shown.append(name.substr(i, n));
      i += n;
    } else {
      Shown s = hex_escape(c);
      shown.append(s.text, s.size);
      ++i;
    }
  }
  return shown;
}
