#pragma once
// A cryptogram's words: each once, with how often it stands, the pairs of
// them side by side, and the listed words of each one's letter pattern, the
// likeliest first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/english/english_model.hpp"

// Cipher letter to plain letter, -1 where none yet.
using Key = std::array<int8_t, 26>;

// A word the text holds, with how often it stands there: a run of letters,
// apostrophes between letters (DON'T, O'CLOCK) within it.
struct CipherWord {
  std::string letters;                         // capitals, and an apostrophe where it has one
  double count = 0;                            // times it stands in the text
  uint32_t mask = 0;                           // its cipher letters
  std::vector<uint32_t> firsts;                // where each of its letters first stands
  std::vector<const EnglishWord*> candidates;  // list words of its pattern, best first
  std::vector<EnglishWord> possessives;        // the candidates that are a listed word and 'S
  std::vector<double> candidate_score;         // count times each one's word_score
  double unknown = 0;                          // count times the guessed score of a word the list lacks
};

// Two words side by side in the text, and how often.
struct WordPair {
  size_t first, second;  // into the words
  double count;
};

struct CipherWords {
  std::vector<CipherWord> words;  // those holding the most of its letters first, a few hundred at most
  std::vector<WordPair> pairs;    // of those words
  size_t letters = 0;             // in the whole text
  uint32_t present = 0;           // every cipher letter of the text
};

// The words of the text's first 100,000 letters (enough to solve it), and
// the letters of the whole text.
CipherWords cipher_words(std::string_view text);
// Each word's candidates and their scores, and its score as a word the list lacks.
void find_candidates(const EnglishModel& model, std::vector<CipherWord>& words);
// The words of the text (each time it stands) that two keys decode differently.
double changed_words(const std::vector<CipherWord>& words, const Key& a, const Key& b);
