/*
 * Scores a word by adding two chances: that it is drawn from the list, and that it is spelt letter
 * by letter under the trigrams. word_score takes the letters' part first, then looks for the whole
 * word, then for the base of a possessive.
 */
#include "core/english/word_score.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kInList = 0.97;         // the share of a text's words the list holds
constexpr double kUnknownLetter = -2.6;  // a letter of a word the list lacks, guessed (nats)

// Adds two probabilities held as logs. Taking the larger out first keeps exp from sinking to zero:
// -1000 and -1000 give about -999.3.
double log_add(double a, double b) {
  double high = std::max(a, b);
  return high + std::log1p(std::exp(std::min(a, b) - high));
}

}  // namespace

// Three letters give ln 0.03 - 2.6 * 4, about -13.9.
double unknown_word_score(size_t letters) {
  return std::log(1 - kInList) + kUnknownLetter * (static_cast<double>(letters) + 1);
}

double scored_as_letters(double letters_log_p) { return std::log(1 - kInList) + letters_log_p; }

double scored_as_listed(const EnglishModel& model, int listed, double letters_log_p) {
  return log_add(std::log(kInList) + model.words[static_cast<size_t>(listed)].log_p, scored_as_letters(letters_log_p));
}

Scored word_score(const EnglishModel& model, std::string_view word) {
  const double letters_log_p = model.letters_log_p(word);
  double letters = scored_as_letters(letters_log_p);
  if (int listed = model.listed(word); listed >= 0) return {scored_as_listed(model, listed, letters_log_p), listed};
  // Tried only after the whole word, so a listed form wins; the size test keeps the base from
  // being empty.
  if (word.size() > 2 && word.ends_with("'S"))
    if (int base = model.listed(word.substr(0, word.size() - 2)); base >= 0)
      return {
          log_add(std::log(kInList) + model.words[static_cast<size_t>(base)].log_p + model.possessive_log_p, letters),
          -1};
  return {letters, -1};
}
