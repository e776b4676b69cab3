#pragma once
// One word's log-likelihood as English: the list's word, or any string of
// letters under the trigrams, mixed as a text's words are (most listed, a
// few not: names, rare words). A word with an apostrophe is the list's
// whole (I'VE, O'CLOCK), or a listed word's possessive ('S).
#include <string>
#include <string_view>

#include "core/english/english_model.hpp"

// The log-probability of a word the list lacks, guessed before its letters
// are known: a word of `letters` letters.
double unknown_word_score(size_t letters);

struct Scored {
  double score;  // the word's log-likelihood
  int listed;    // the listed word it is, or -1
};

// A word (capitals, apostrophes as they stand).
Scored word_score(const EnglishModel& model, std::string_view word);
