/*
 * Reads a whole input through the line editing rules into one string, one buffered stretch at a
 * time, and replaces the letters of such a text through a 26-entry key.
 */
#include "core/word/cipher_text.hpp"

#include "core/text/line_reader.hpp"
#include "core/text/text_bytes.hpp"

CipherText read_cipher_text(InputStream& in) {
  CipherText read;
  LineRules rules;  // the editing rules; the line's own end byte is kept here
  for (std::string_view ahead; !(ahead = in.buffered()).empty();) {
    size_t taken = 0;
    for (char c : ahead) {
      ++taken;
      if (c == kCtrlZ) {
        // Consumed up to and including the Ctrl-Z, so has_more asks only about what follows it.
        in.consume(taken);
        read.stopped_early = in.has_more();
        read.text += rules.line;
        return read;
      }
      if (rules.after_cr && c == kLineFeed) read.text += c;  // the rest of a CR LF
      if (rules.take(c)) {
        rules.line.back() = c;
        read.text += rules.line;
        rules.line.clear();
      }
    }
    in.consume(taken);
  }
  // A failed read drops the unfinished line; the lines finished before it stay.
  if (!in.read_failed()) read.text += rules.line;
  return read;
}

std::string apply_key(std::string_view text, const std::array<char, 26>& plain) {
  std::string out(text);
  for (char& c : out)
    if (int letter = cipher_letter(c); letter >= 0) c = plain[static_cast<size_t>(letter)];
  return out;
}
