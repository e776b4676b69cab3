#include "core/solver/cipher_text.hpp"

std::string decipher(std::string_view text, const std::array<char, 26>& plain) {
  std::string out(text);
  for (char& c : out)
    if (int letter = cipher_letter(c); letter >= 0) c = plain[static_cast<size_t>(letter)];
  return out;
}
