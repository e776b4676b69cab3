#include "core/puzzle/answer_key.hpp"

namespace {

// "Label  A B C ... Z" with a row of 26 letters.
std::string row(const char* label, const char (&letters)[26]) {
  std::string text = label;
  for (char c : letters) {
    text += ' ';
    text += c;
  }
  return text + '\n';
}

}  // namespace

std::string format_answer_key(int16_t seed, const LetterMap& letter_map) {
  char plain[26], cipher[26], by_cipher[26];
  for (int k = 1; k <= 26; ++k) {
    plain[k - 1] = static_cast<char>('A' + k - 1);
    cipher[k - 1] = static_cast<char>(letter_map[k] + 64);
    by_cipher[letter_map[k] - 1] = plain[k - 1];
  }
  return "Answer key of the cryptogram made with seed " + std::to_string(seed) + "\n\n" + row("Plain text:", plain) +
         row("Cryptogram:", cipher) + "\n" + "The same, by the letter of the cryptogram:\n\n" +
         row("Cryptogram:", plain) + row("Plain text:", by_cipher);
}
