#pragma once
// English as the solver scores it: the word list with each word's
// probability, how much more or less often pairs of its words stand side by
// side than apart, and a letter trigram model for any string of letters,
// read once from the built-in tables.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/english/english_tables.hpp"

struct EnglishWord {
  std::string letters;  // capitals, and an apostrophe where it has one
  float log_p = 0;      // natural log of its share of the source's words; less for a name
};

struct TextHash {
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct EnglishModel {
  // Moved, never copied: index_of views the letters of words.
  EnglishModel() = default;
  EnglishModel(EnglishModel&&) = default;
  EnglishModel(const EnglishModel&) = delete;
  EnglishModel& operator=(const EnglishModel&) = delete;

  std::vector<EnglishWord> words;                                // most frequent first
  std::unordered_map<std::string_view, int, TextHash> index_of;  // a listed word's place in words, by its letters there
  std::vector<float> trigram;                                    // as kTrigramBits, in nats (negative)
  double spread = 0;                                             // one running word's log-probability spread
  double possessive_log_p = 0;                                   // log of the share of words with 'S
  std::vector<float> pair_count;                                 // by word: its count in the pairs' corpus
  std::vector<bool> frequent;                                    // by word: among the kPairFrequent there
  std::unordered_map<uint64_t, float> pairs;                     // first << 32 | second: the times the pair stands
  double pair_total = 0;                                         // the words of the pairs' corpus
  // What a letter of running English scores on average, as listed words;
  // and what one scores among letters drawn one by one as often as English
  // has each, under the trigrams: the nearest nonsense comes to it.
  double english_letter_mean = 0;
  double random_letter_mean = 0;

  // The listed word's place in words, or -1.
  int listed(std::string_view word) const {
    auto it = index_of.find(word);
    return it == index_of.end() ? -1 : it->second;
  }
  // A string's hash, a letter at a time, and whether some listed word may
  // begin with the string so hashed (never false when one does).
  static uint64_t extend_hash(uint64_t hash, char c) { return (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3ull; }
  static constexpr uint64_t kHashStart = 0xcbf29ce484222325ull;
  bool may_begin_word(uint64_t hash) const {
    const uint64_t bit = hash >> (64 - kPrefixBits);
    return (prefixes[bit / 64] >> (bit % 64)) & 1;
  }
  static constexpr int kPrefixBits = 22;
  std::vector<uint64_t> prefixes;  // a bit set for the hash of every listed word's every beginning

  float trigram_at(size_t a, size_t b, size_t c) const {
    return trigram[(a * kTrigramSymbols + b) * kTrigramSymbols + c];
  }
  // log P of a word (capitals) as a string of letters, its end included;
  // an apostrophe is passed over.
  float letters_log_p(std::string_view word) const;
  // Whether a text's text_words words, `distinct` of them different, that
  // score `score` in all read as English: nearer, letter for letter, what
  // English scores than what the nearest nonsense does, but for the chance
  // of a few words; and not a few words over and over.
  bool reads_as_english(double score, double text_words, double distinct, double letters) const;
  // How much likelier the listed words a then b stand side by side than
  // each alone would have it (log); 0 where the pairs tell nothing.
  float pair_log_ratio(int a, int b) const;
};

// Read on first use; the same model for the rest of the run.
const EnglishModel& english_model();
