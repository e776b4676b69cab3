#pragma once
// English as the solver scores it: the word list with each word's
// probability, and a letter trigram model for any string of letters, read
// once from the built-in tables.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct EnglishWord {
  std::string letters;  // capitals
  float log_p = 0;      // natural log of its share of the source's words
};

struct EnglishModel {
  std::vector<EnglishWord> words;                      // most frequent first
  std::unordered_map<std::string, float> log_p_of;     // a word's log_p, by its letters
  std::vector<float> trigram;                          // as kTrigramBits, in nats (negative)
  double spread = 0;                                   // one running word's log-probability spread

  // log P of a word (capitals) as a string of letters, its end included.
  float letters_log_p(std::string_view word) const;
};

// Read on first use; the same model for the rest of the run.
const EnglishModel& english_model();
