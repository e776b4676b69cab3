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

// The length of an apostrophe, ASCII or U+2019, at `at` with a letter after
// it; 0 if none stands there.
size_t apostrophe_at(std::string_view text, size_t at) {
  size_t n = text.substr(at, 1) == "'" ? 1 : text.substr(at, 3) == "\xE2\x80\x99" ? 3 : 0;
  return n > 0 && at + n < text.size() && cipher_letter(text[at + n]) >= 0 ? n : 0;
}

// A sentence's end between two words parts them.
bool parts_words(std::string_view between) { return between.find_first_of(".?!;:") != std::string_view::npos; }

// Which letters of a word repeat where: ABCA for THAT, AB'C for DON'T.
std::string pattern_of(std::string_view word) {
  std::string pattern;
  char seen[26] = {};
  char next = 'A';
  for (char c : word) {
    if (c == '\'') {
      pattern += c;
      continue;
    }
    char& mark = seen[c - 'A'];
    if (!mark) mark = next++;
    pattern += mark;
  }
  return pattern;
}

}  // namespace

CipherWords cipher_words(std::string_view text) {
  CipherWords found;
  std::map<std::string, double> counts;
  std::vector<std::pair<const std::string*, bool>> tokens;  // in order, and whether a sentence's end came before
  size_t after = 0;                                         // the end of the last token
  for (size_t i = 0; i < text.size();) {
    if (cipher_letter(text[i]) < 0) {
      ++i;
      continue;
    }
    size_t start = i;
    std::string word;
    size_t letters = 0;
    for (;;) {
      for (; i < text.size() && cipher_letter(text[i]) >= 0; ++i, ++letters) {
        word += static_cast<char>('A' + cipher_letter(text[i]));
        found.present |= 1u << cipher_letter(text[i]);
      }
      size_t apostrophe = i < text.size() ? apostrophe_at(text, i) : 0;
      if (apostrophe == 0) break;
      word += '\'';
      i += apostrophe;
    }
    found.letters += letters;
    if (found.letters > kScoredLetters) continue;
    auto it = counts.try_emplace(word, 0).first;
    it->second += 1;
    tokens.push_back({&it->first, parts_words(text.substr(after, start - after))});
    after = i;
  }
  std::vector<CipherWord>& words = found.words;
  for (auto& [key, count] : counts) {
    CipherWord w;
    w.letters = key;
    w.count = count;
    for (size_t i = 0; i < w.letters.size(); ++i) {
      if (w.letters[i] == '\'') continue;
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

  std::map<std::string, size_t> place;
  for (size_t i = 0; i < words.size(); ++i) place[words[i].letters] = i;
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
  // A word that ends in an apostrophe and one letter may be a possessive:
  // its stem's pattern, the stem any listed word.
  std::unordered_map<std::string, std::vector<CipherWord*>> by_stem;
  for (CipherWord& w : words) {
    size_t n = w.letters.size();
    if (n > 2 && w.letters[n - 2] == '\'' && w.letters.find('\'') == n - 2)
      by_stem[pattern_of(std::string_view(w.letters).substr(0, n - 2))].push_back(&w);
  }
  std::unordered_map<CipherWord*, std::vector<const EnglishWord*>> stems;
  for (const EnglishWord& e : model.words) {
    std::string pattern = pattern_of(e.letters);
    if (auto it = by_pattern.find(pattern); it != by_pattern.end())
      for (CipherWord* w : it->second)
        if (w->candidates.size() < kMostCandidates) w->candidates.push_back(&e);
    if (auto it = by_stem.find(pattern); it != by_stem.end())
      for (CipherWord* w : it->second)
        if (stems[w].size() < kMostCandidates && pattern_of(e.letters + "'S") == pattern_of(w->letters))
          stems[w].push_back(&e);
  }
  for (auto& [w, listed] : stems) {
    w->possessives.reserve(listed.size());  // the candidates point into it: never moved
    for (const EnglishWord* e : listed) {
      w->possessives.push_back({e->letters + "'S", e->log_p});
      w->candidates.push_back(&w->possessives.back());
    }
  }
  for (CipherWord& w : words) {
    std::vector<std::pair<double, const EnglishWord*>> scored;
    for (const EnglishWord* e : w.candidates) scored.push_back({w.count * word_score(model, e->letters).score, e});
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
      if (c != '\'' && a[static_cast<size_t>(c - 'A')] != b[static_cast<size_t>(c - 'A')]) {
        changed += w.count;
        break;
      }
  return changed;
}
