#pragma once
// The terminal's editing keys (erase, kill, word erase) and how much of a
// typed line each removes, character by character in the user's locale.
#include <cstddef>
#include <string_view>

enum class Erase { none, character, word, line };

// A terminal's editing characters, as its settings hold them; -1 for one
// that is disabled.
struct EditingKeys {
  int erase = -1;       // removes a character
  int kill = -1;        // removes the line
  int word_erase = -1;  // removes the last word
};

// What the key does in text typed at a terminal with these editing keys: BS
// and the erase character remove a character, the kill character the line,
// the word-erase character the last word. A disabled character does nothing.
Erase erase_of_key(const EditingKeys& keys, int key);

// How many bytes at the end of text the erase removes: one character (all
// of its bytes), the last word with what follows it, or everything.
size_t erase_size(std::string_view text, Erase erase);
