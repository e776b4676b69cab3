#pragma once
// A cryptogram's text as the line rules read it, each line end kept as it
// stood (CR, LF or CR LF) and nothing added, and the text with a key applied.
#include <array>
#include <string>
#include <string_view>

#include "core/io/input_stream.hpp"

struct CipherText {
  std::string text;             // by the rules; an unfinished last line as it stands
  bool stopped_early = false;   // the text ended at a Ctrl-Z that more of the input follows
};

// The whole text of in. A failed read ends it (in says so).
CipherText read_cipher_text(InputStream& in);

// A cipher letter (either case) to its index, 0 to 25; -1 for any other byte.
inline int cipher_letter(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  return -1;
}

// Every letter of text replaced by plain[its index]; every other byte as it is.
std::string apply_key(std::string_view text, const std::array<char, 26>& plain);
