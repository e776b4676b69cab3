#include "core/english/word_score.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kInList = 0.97;         // the share of a text's words the list holds
constexpr double kUnknownLetter = -2.6;  // a letter of a word the list lacks, guessed (nats)

double log_add(double a, double b) {
  double high = std::max(a, b);
  return high + std::log1p(std::exp(std::min(a, b) - high));
}

}  // namespace

double unknown_word_score(size_t letters) {
  return std::log(1 - kInList) + kUnknownLetter * (static_cast<double>(letters) + 1);
}

Scored word_score(const EnglishModel& model, std::string_view word) {
  double letters = std::log(1 - kInList) + model.letters_log_p(word);
  if (int listed = model.listed(word); listed >= 0)
    return {log_add(std::log(kInList) + model.words[static_cast<size_t>(listed)].log_p, letters), listed};
  if (word.size() > 2 && word.ends_with("'S"))
    if (int base = model.listed(word.substr(0, word.size() - 2)); base >= 0)
      return {
          log_add(std::log(kInList) + model.words[static_cast<size_t>(base)].log_p + model.possessive_log_p, letters),
          -1};
  return {letters, -1};
}
