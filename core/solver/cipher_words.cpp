#include "core/solver/cipher_words.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "core/english/word_score.hpp"
#include "core/solver/cipher_text.hpp"

namespace {

constexpr size_t kMostWords = 400;         // distinct cipher words scored; those with the most letters in all are kept
constexpr size_t kScoredLetters = 100000;  // the text's first letters whose words are scored; the rest only map
constexpr size_t kMostCandidates = 4000;   // a word's candidates, most likely first

// An apostrophe, ASCII or U+2019, right before at, with a letter before it.
bool after_apostrophe(std::string_view text, size_t at) {
  if (at >= 2 && text[at - 1] == '\'') return cipher_letter(text[at - 2]) >= 0;
  if (at >= 4 && text.substr(at - 3, 3) == "\xE2\x80\x99") return cipher_letter(text[at - 4]) >= 0;
  return false;
}

// A sentence's end between two words parts them.
bool parts_words(std::string_view between) { return between.find_first_of(".?!;:") != std::string_view::npos; }

// Which letters of a word repeat where: ABCA for THAT.
std::string pattern_of(std::string_view word) {
  std::string pattern;
  char seen[26] = {};
  char next = 'A';
  for (char c : word) {
    char& mark = seen[c - 'A'];
    if (!mark) mark = next++;
    pattern += mark;
  }
  return pattern;
}

}  // namespace

CipherWords cipher_words(std::string_view text) {
  CipherWords found;
  using Token = std::pair<std::string, bool>;  // the letters, and whether it is an ending
  std::map<Token, double> counts;
  std::vector<std::pair<const Token*, bool>> tokens;  // in order, and whether a sentence's end came before
  size_t after = 0;                                   // the end of the last token
  for (size_t i = 0; i < text.size();) {
    if (cipher_letter(text[i]) < 0) {
      ++i;
      continue;
    }
    size_t start = i;
    std::string word;
    for (; i < text.size() && cipher_letter(text[i]) >= 0; ++i) word += static_cast<char>('A' + cipher_letter(text[i]));
    found.letters += word.size();
    for (char c : word) found.present |= 1u << (c - 'A');
    if (found.letters > kScoredLetters) continue;
    auto it = counts.try_emplace({word, after_apostrophe(text, start)}, 0).first;
    it->second += 1;
    tokens.push_back({&it->first, parts_words(text.substr(after, start - after))});
    after = i;
  }
  std::vector<CipherWord>& words = found.words;
  for (auto& [key, count] : counts) {
    CipherWord w;
    w.letters = key.first;
    w.ending = key.second;
    w.count = count;
    for (size_t i = 0; i < w.letters.size(); ++i) {
      uint32_t bit = 1u << (w.letters[i] - 'A');
      if (!(w.mask & bit)) w.firsts.push_back(static_cast<uint32_t>(i));
      w.mask |= bit;
    }
    words.push_back(std::move(w));
  }
  // The words that hold the most of the text's letters first.
  std::stable_sort(words.begin(), words.end(), [](const CipherWord& a, const CipherWord& b) {
    return a.count * static_cast<double>(a.letters.size()) > b.count * static_cast<double>(b.letters.size());
  });
  if (words.size() > kMostWords) words.resize(kMostWords);

  std::map<Token, size_t> place;
  for (size_t i = 0; i < words.size(); ++i) place[{words[i].letters, words[i].ending}] = i;
  std::map<std::pair<size_t, size_t>, double> pairs;
  for (size_t t = 1; t < tokens.size(); ++t) {
    if (tokens[t].second) continue;
    auto a = place.find(*tokens[t - 1].first), b = place.find(*tokens[t].first);
    if (a != place.end() && b != place.end()) pairs[{a->second, b->second}] += 1;
  }
  for (auto& [key, count] : pairs) found.pairs.push_back({key.first, key.second, count});
  return found;
}

void find_candidates(const EnglishModel& model, std::vector<CipherWord>& words) {
  std::unordered_map<std::string, std::vector<CipherWord*>> by_pattern;
  for (CipherWord& w : words) by_pattern[pattern_of(w.letters)].push_back(&w);
  for (const EnglishWord& e : model.words) {
    auto it = by_pattern.find(pattern_of(e.letters));
    if (it == by_pattern.end()) continue;
    for (CipherWord* w : it->second)
      if (w->ending == is_ending(e.letters) && w->candidates.size() < kMostCandidates) w->candidates.push_back(&e);
  }
  for (CipherWord& w : words) {
    std::vector<std::pair<double, const EnglishWord*>> scored;
    for (const EnglishWord* e : w.candidates)
      scored.push_back({w.count * word_score(model, e->letters, w.ending).score, e});
    std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& b) { return a.first > b.first; });
    w.candidates.clear();
    for (auto& [score, e] : scored) {
      w.candidates.push_back(e);
      w.candidate_score.push_back(score);
    }
    w.unknown = w.count * unknown_word_score(w.letters.size());
  }
}

double changed_words(const std::vector<CipherWord>& words, const Key& a, const Key& b) {
  double changed = 0;
  for (const CipherWord& w : words)
    for (char c : w.letters)
      if (a[static_cast<size_t>(c - 'A')] != b[static_cast<size_t>(c - 'A')]) {
        changed += w.count;
        break;
      }
  return changed;
}
