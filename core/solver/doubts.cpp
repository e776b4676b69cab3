#include "core/solver/doubts.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/base/messages.hpp"
#include "core/english/english_model.hpp"
#include "core/english/word_score.hpp"
#include "core/solver/cipher_text.hpp"

namespace {

constexpr size_t kMostReadings = 3;  // other readings the sentence names
constexpr size_t kWordsShown = 2;    // of the text's words, for each
constexpr double kRarerListed = 5;   // nats: a listed word this much rarer than another is not taken for it

bool has(uint32_t set, int c) { return set & (1u << c); }

// Another reading: a full key other than the solution's.
struct Rival {
  Key key;
  uint32_t changed;  // the present cipher letters it reads otherwise
  double margin;     // how far behind, on the solver's margin scale
  bool english;      // every listed word it changes it reads as a listed word
};

// The text's word (letters, and apostrophes between letters) at or after `at`.
std::string_view word_at(std::string_view text, size_t& at) {
  while (at < text.size() && cipher_letter(text[at]) < 0) ++at;
  size_t start = at;
  while (at < text.size() && (cipher_letter(text[at]) >= 0 || (text[at] == '\'' && at + 1 < text.size() &&
                                                               cipher_letter(text[at + 1]) >= 0 && at > start)))
    ++at;
  return text.substr(start, at - start);
}

std::string read_with(std::string_view word, const Key& key) {
  std::string out(word);
  for (char& c : out)
    if (int l = cipher_letter(c); l >= 0) c = static_cast<char>('A' + key[static_cast<size_t>(l)]);
  return out;
}

// As the sentence shows it: cut after kLongestShownWord characters.
std::string shown(std::string_view word, const Key& key) {
  if (word.size() <= kLongestShownWord) return read_with(word, key);
  return read_with(word.substr(0, kLongestShownWord), key) + "...";
}

// The first words of the text the rival reads otherwise (each once), as the solution and as it read them.
OtherReading reading_of(std::string_view text, const Key& key, const Rival& rival) {
  OtherReading reading;
  reading.changed = rival.changed;
  std::vector<std::string> seen;
  for (size_t at = 0; at < text.size() && seen.size() < kWordsShown;) {
    std::string_view word = word_at(text, at);
    std::string solved = shown(word, key), otherwise = shown(word, rival.key);
    if (word.empty() || solved == otherwise || std::find(seen.begin(), seen.end(), solved) != seen.end()) continue;
    seen.push_back(solved);
    if (!reading.solved.empty()) reading.solved += ' ', reading.other += ' ';
    reading.solved += solved;
    reading.other += otherwise;
  }
  return reading;
}

}  // namespace

LetterDoubts judge_doubts(const DoubtEvidence& evidence) {
  LetterDoubts doubts;
  const Key& key = evidence.key;
  const uint32_t present = evidence.present;
  const std::vector<CipherWord>& words = *evidence.words;
  const EnglishModel& model = english_model();
  auto listed = [&](const CipherWord& w, const Key& k) {
    return word_score(model, read_with(w.letters, k)).listed >= 0;
  };
  // The word as the rival reads it is listed, and not so much rarer than the
  // solution's reading that no one would take it for that (GE for BE).
  auto listed_as_often = [&](const CipherWord& w, const Key& k) {
    Scored solved = word_score(model, read_with(w.letters, key)), other = word_score(model, read_with(w.letters, k));
    if (other.listed < 0) return false;
    if (solved.listed < 0) return true;
    return model.words[static_cast<size_t>(other.listed)].log_p >=
           model.words[static_cast<size_t>(solved.listed)].log_p - kRarerListed;
  };

  // The words listed as the solution reads them, and the letters they hold.
  std::vector<bool> solved_listed;
  uint32_t in_listed = 0;
  for (const CipherWord& w : words) {
    solved_listed.push_back(listed(w, key));
    if (solved_listed.back()) in_listed |= w.mask;
  }

  // The rivals: the solver's, and every swap of two letters' plain letters
  // (with an absent letter's, a free plain letter); each measured as the
  // solver measures its margin.
  const double best = evidence.score(key);
  std::vector<Key> others = evidence.rivals;
  for (int a = 0; a < 26; ++a)
    for (int b = a + 1; b < 26; ++b) {
      if (!has(present, a) && !has(present, b)) continue;
      others.push_back(key);
      std::swap(others.back()[static_cast<size_t>(a)], others.back()[static_cast<size_t>(b)]);
    }
  std::vector<Rival> rivals;
  for (const Key& other : others) {
    Rival r{other, 0, 0, true};
    for (int c = 0; c < 26; ++c)
      if (has(present, c) && other[static_cast<size_t>(c)] != key[static_cast<size_t>(c)]) r.changed |= 1u << c;
    if (r.changed & evidence.given) continue;  // a given letter reads one way
    double changed_words = 0;
    for (size_t i = 0; i < words.size(); ++i)
      if (words[i].mask & r.changed) {
        changed_words += words[i].count;
        r.english = r.english && (!solved_listed[i] || listed_as_often(words[i], other));
      }
    if (changed_words == 0) continue;
    r.margin = (best - evidence.score(other)) / (model.spread * std::sqrt(changed_words));
    rivals.push_back(r);
  }
  auto is_close = [](const Rival& r) {
    return r.margin < kClearMargin || (r.english && r.margin < kCloseEnglishMargin);
  };
  std::stable_sort(rivals.begin(), rivals.end(), [&](const Rival& x, const Rival& y) {
    return is_close(x) != is_close(y) ? is_close(x) : x.margin < y.margin;
  });
  uint32_t close = 0;
  for (const Rival& r : rivals)
    if (is_close(r)) close |= r.changed;
  doubts.no_english = !evidence.reads_as_english;
  doubts.doubted = present & ~evidence.given & (doubts.no_english ? ~0u : close | ~in_listed);

  // Each doubted letter's other plain letters: the close ones, or else the nearest.
  for (int c = 0; c < 26; ++c) {
    if (!has(doubts.doubted, c)) continue;
    std::string& may_be = doubts.others[static_cast<size_t>(c)];
    doubts.letters += static_cast<char>('A' + key[static_cast<size_t>(c)]);
    for (const Rival& r : rivals) {
      char p = static_cast<char>('A' + r.key[static_cast<size_t>(c)]);
      if (has(r.changed, c) && (is_close(r) || may_be.empty()) && may_be.find(p) == std::string::npos) may_be += p;
    }
  }
  std::sort(doubts.letters.begin(), doubts.letters.end());

  // The closest rivals that change doubted letters, none named twice.
  uint32_t named = 0;
  for (const Rival& r : rivals) {
    if (doubts.readings.size() == kMostReadings) break;
    if (!(r.changed & doubts.doubted) || (r.changed & named)) continue;
    named |= r.changed;
    doubts.readings.push_back(reading_of(evidence.text, key, r));
  }
  return doubts;
}

std::string joined_letters(std::string_view letters, const char* conjunction) {
  std::string out;
  for (size_t i = 0; i < letters.size(); ++i) {
    if (i > 0) out += i + 1 == letters.size() ? conjunction : ", ";
    out += letters[i];
  }
  return out;
}

std::string doubt_marks(const LetterDoubts& doubts) {
  std::string marks;
  for (int c = 0; c < 26; ++c) marks += has(doubts.doubted, c) ? '?' : ' ';
  marks.erase(marks.find_last_not_of(' ') + 1);
  return marks;
}

std::string doubt_sentence(const LetterDoubts& doubts) {
  if (doubts.doubted == 0) return "";
  if (doubts.no_english) return message::kNotSureOfAny;
  std::string ways;
  for (const OtherReading& r : doubts.readings) {
    if (r.solved.empty()) continue;
    if (!ways.empty()) ways += "; ";
    ways += filled(message::kMayRead, {r.solved, r.other});
  }
  if (ways.empty()) return message::kNotSureOfAny;
  return filled(message::kNotSureOf, {joined_letters(doubts.letters, message::kListAnd), ways});
}
