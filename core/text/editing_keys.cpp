#include "core/text/editing_keys.hpp"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "core/text/text_bytes.hpp"

namespace {

// The bytes of the last character of text: the shortest tail that is one
// whole character in the locale's encoding, or one byte.
size_t last_character(std::string_view text) {
  size_t longest = std::min(text.size(), static_cast<size_t>(MB_CUR_MAX));
  for (size_t n = 1; n <= longest; ++n) {
    std::mbstate_t state{};
    wchar_t wide;
    size_t r = std::mbrtowc(&wide, text.data() + text.size() - n, n, &state);
    if (r == n || (n == 1 && r == 0)) return n;
  }
  return text.empty() ? 0 : 1;
}

// Letters, digits and '_' make words, as in the terminal's own word erase.
bool is_word_character(std::string_view c) {
  std::mbstate_t state{};
  wchar_t wide;
  size_t r = std::mbrtowc(&wide, c.data(), c.size(), &state);
  if (r != c.size()) return false;
  return wide == L'_' || std::iswalnum(static_cast<wint_t>(wide));
}

}  // namespace

Erase erase_of_key(const EditingKeys& keys, int key) {
  if (key == kBackspace || (keys.erase >= 0 && key == keys.erase)) return Erase::character;
  if (keys.kill >= 0 && key == keys.kill) return Erase::line;
  if (keys.word_erase >= 0 && key == keys.word_erase) return Erase::word;
  return Erase::none;
}

size_t erase_size(std::string_view text, Erase erase) {
  switch (erase) {
    case Erase::none:
      return 0;
    case Erase::character:
      return last_character(text);
    case Erase::line:
      return text.size();
    case Erase::word:
      break;
  }
  // Back over what is not a word, then over the word.
  size_t n = 0;
  bool in_word = false;
  while (n < text.size()) {
    std::string_view before = text.substr(0, text.size() - n);
    size_t size = last_character(before);
    bool word = is_word_character(before.substr(before.size() - size));
    if (word)
      in_word = true;
    else if (in_word)
      break;
    n += size;
  }
  return n;
}
