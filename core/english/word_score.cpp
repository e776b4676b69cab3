#include "core/english/word_score.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kInList = 0.97;         // the share of a text's words the list holds
constexpr double kUnknownLetter = -2.6;  // a letter of a word the list lacks, guessed (nats)

constexpr std::string_view kEndings[] = {"S", "T", "D", "M", "LL", "RE", "VE"};

double log_add(double a, double b) {
  double high = std::max(a, b);
  return high + std::log1p(std::exp(std::min(a, b) - high));
}

}  // namespace

bool is_ending(std::string_view word) {
  return std::find(std::begin(kEndings), std::end(kEndings), word) != std::end(kEndings);
}

double unknown_word_score(size_t letters) {
  return std::log(1 - kInList) + kUnknownLetter * (static_cast<double>(letters) + 1);
}

Scored word_score(const EnglishModel& model, const std::string& word, bool ending) {
  double letters = std::log(1 - kInList) + model.letters_log_p(word);
  if (ending != is_ending(word)) return {letters, -1};
  auto it = model.index_of.find(word);
  if (it == model.index_of.end()) return {letters, -1};
  const EnglishWord& listed = model.words[static_cast<size_t>(it->second)];
  return {log_add(std::log(kInList) + listed.log_p, letters), it->second};
}
