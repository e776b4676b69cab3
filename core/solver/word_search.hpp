#pragma once
// The search for keys word by word: most constrained word first, keeping at
// each word the best partial keys, each word assigned a candidate or left
// open as one the list lacks.
#include <vector>

#include "core/solver/cipher_words.hpp"

struct Leaf {
  double score;  // the search's score of its assigned words and guessed others
  Key key;       // letters no assigned word holds: -1
};

// The best keys found, best first (a few).
std::vector<Leaf> search_keys(const std::vector<CipherWord>& words);
