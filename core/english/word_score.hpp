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

// A word's log-likelihood from its letters' (letters_log_p): as a word the
// list lacks, and as the listed word it is.
double scored_as_letters(double letters_log_p);
double scored_as_listed(const EnglishModel& model, int listed, double letters_log_p);

struct Scored {
  double score;  // the word's log-likelihood
  int listed;    // the listed word it is, or -1
};

// A word (capitals, apostrophes as they stand).
Scored word_score(const EnglishModel& model, std::string_view word);
