/*
 * Unpacks the built-in English tables into one model on first use, and scores a word as a string
 * of letters by adding up trigram log-probabilities. Word and trigram figures are both turned into
 * natural logs, so they are on one scale.
 */
#include "core/word/english_model.hpp"

#include <cmath>
#include <cstdlib>

#include "core/word/english_tables.hpp"

namespace {

EnglishModel read_model() {
  EnglishModel model;
  model.words.reserve(40000);
  model.log_p_of.reserve(60000);
  const double log_total = std::log(static_cast<double>(kEnglishWordTotal));
  const char* p = kEnglishWords;
  while (*p) {
    char* after = nullptr;
    long quarter_bits = std::strtol(p, &after, 10);
    p = after + 1;  // the blank
    // A line headed 40 stands for a count of 2^10; the log of that less the log of the total is
    // the log of the word's share.
    float log_p = static_cast<float>(static_cast<double>(quarter_bits) / 4 * std::log(2.0) - log_total);
    std::string before;
    while (*p && *p != '\n') {
      size_t shared = static_cast<size_t>(*p++ - '0');
      std::string word = before.substr(0, shared);
      while (*p >= 'a' && *p <= 'z') word += static_cast<char>(*p++ - 'a' + 'A');
      model.log_p_of.emplace(word, log_p);
      model.words.push_back({word, log_p});
      before = std::move(word);
    }
    if (*p == '\n') ++p;
  }
  model.trigram.resize(kTrigramCount);
  for (size_t i = 0; i < kTrigramCount; ++i)
    model.trigram[i] = -static_cast<float>(kTrigramBits[i] / 10.0 * std::log(2.0));
  model.spread = kWordSpread;
  return model;
}

}  // namespace

float EnglishModel::letters_log_p(std::string_view word) const {
  size_t a = 0, b = 0;  // the two symbols before: the word's frame at first
  float sum = 0;
  for (char c : word) {
    size_t next = static_cast<size_t>(c - 'A' + 1);
    sum += trigram[(a * kTrigramSymbols + b) * kTrigramSymbols + next];
    a = b;
    b = next;
  }
  // The closing frame: AT adds the entries (0, 0, 1) and (0, 1, 20) in the loop and (1, 20, 0)
  // here.
  return sum + trigram[(a * kTrigramSymbols + b) * kTrigramSymbols];
}

const EnglishModel& english_model() {
  static const EnglishModel model = read_model();
  return model;
}
