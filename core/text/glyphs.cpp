#include "core/text/glyphs.hpp"

#include "core/text/render.hpp"

namespace {

Glyph glyph_of(const Shown& shown) { return {std::string(shown.text, shown.size), shown.width, 0}; }

// The bytes of the UTF-8 character that starts rest, or 0 when none does.
size_t utf8_length(std::string_view rest) {
  size_t size = 1 + utf8_continuations(static_cast<unsigned char>(rest[0]));
  if (size == 1 || rest.size() < size) return 0;
  for (size_t i = 1; i < size; ++i)
    if (!continues_utf8(rest.substr(0, i), static_cast<unsigned char>(rest[i]))) return 0;
  return size;
}

}  // namespace

std::vector<Glyph> split_glyphs(std::string_view line) {
  std::vector<Glyph> glyphs;
  glyphs.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '\t') {
      glyphs.push_back({" ", 1, 0});
    } else if (is_control(c)) {
      glyphs.push_back(glyph_of(caret(c)));
    } else if (c < 128) {
      glyphs.push_back({std::string(1, static_cast<char>(c)), 1,
                        c >= 'A' && c <= 'Z' ? static_cast<char>(c) : '\0'});
    } else if (size_t size = utf8_length(line.substr(i)); size > 0) {
      std::string_view character = line.substr(i, size);
      glyphs.push_back({std::string(character), glyph_width(character), 0});
      i += size;
      continue;
    } else {
      glyphs.push_back(glyph_of(invalid_high(c)));
    }
    ++i;
  }
  return glyphs;
}
