#include "core/text/glyphs.hpp"

#include "core/text/render.hpp"

namespace {

Glyph glyph_of(const Shown& shown) { return {std::string(shown.text, shown.size), shown.width, 0, true}; }

// The bytes of the UTF-8 character that starts rest, or 0 when none does.
size_t utf8_length(std::string_view rest) {
  size_t size = 1 + utf8_continuations(static_cast<unsigned char>(rest[0]));
  if (size == 1 || rest.size() < size) return 0;
  for (size_t i = 1; i < size; ++i)
    if (!continues_utf8(rest.substr(0, i), static_cast<unsigned char>(rest[i]))) return 0;
  return size;
}

}  // namespace

Glyph glyph_at(std::string_view line, size_t& at) {
  unsigned char c = static_cast<unsigned char>(line[at]);
  if (c == '\t') {
    ++at;
    return {" ", 1, 0};
  }
  if (is_control(c)) {
    ++at;
    return glyph_of(caret(c));
  }
  if (c < 128) {
    ++at;
    return {std::string(1, static_cast<char>(c)), 1, c >= 'A' && c <= 'Z' ? static_cast<char>(c) : '\0'};
  }
  if (size_t size = utf8_length(line.substr(at)); size > 0) {
    std::string_view character = line.substr(at, size);
    at += size;
    return {std::string(character), glyph_width(character), 0};
  }
  ++at;
  return glyph_of(invalid_high(c));
}

std::vector<Glyph> split_glyphs(std::string_view line) {
  std::vector<Glyph> glyphs;
  glyphs.reserve(line.size());
  for (size_t i = 0; i < line.size();) glyphs.push_back(glyph_at(line, i));
  return glyphs;
}
