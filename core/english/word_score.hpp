#pragma once
// One word's log-likelihood as English: the list's word, or any string of
// letters under the trigrams, mixed as a text's words are (most listed, a
// few not: names, rare words); and the contraction endings.
#include <string>
#include <string_view>

#include "core/english/english_model.hpp"

// The contraction endings, which the word list counts as words of their own
// ("don't" as "don" and "t"): only they follow an apostrophe within a word,
// and none stands alone.
bool is_ending(std::string_view word);

// The log-probability of a word the list lacks, guessed before its letters
// are known: a word of `letters` letters.
double unknown_word_score(size_t letters);

struct Scored {
  double score;  // the word's log-likelihood
  int listed;    // the listed word it is, or -1
};

// A word (capitals) where it stands: right after an apostrophe within a word
// (ending) or not.
Scored word_score(const EnglishModel& model, const std::string& word, bool ending);
