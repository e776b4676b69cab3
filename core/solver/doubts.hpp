#pragma once
// Which letters of a solution are sure. A letter is doubted when another
// reading of it scores close to the solution (the letter alone given a plain
// letter the key leaves free, its plain letter swapped with another
// letter's, or another key the solver met), when it stands only in words
// the list lacks, or when the solution as a whole reads as no English.
// Judged from the solution's key and the solver's own score of any full key
// (the solver's to choose: it counts each different word once), whatever
// the solver's engine.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/verdict.hpp"
#include "core/solver/cipher_words.hpp"

// How far behind the solution, on the solver's margin scale, another
// reading is still close: any other reading within the margin a solution
// must stand out by; one that reads every listed word it changes as a
// listed word (CAN as MAN, MAP as MAN) within this. Chosen on
// bench/solve_texts.txt: every wrong letter there doubted, and 70% of the
// 100-letter puzzles still sure.
constexpr double kCloseEnglishMargin = 2.4;

// What the doubts are judged from.
struct DoubtEvidence {
  std::string_view text;                    // the cryptogram, for the words the sentence names
  Key key;                                  // the solution's full key: an absent letter holds a free plain letter
  std::function<double(const Key&)> score;  // the solver's score of any full key
  std::vector<Key> rivals;                  // other full keys the solver met
  const std::vector<CipherWord>* words;     // the words the solver scored, to tell the listed ones
  uint32_t present = 0;                     // the text's cipher letters
  bool reads_as_english = false;            // the solution as a whole reads as English
  uint32_t given = 0;                       // letters given away: known, and no rival reads them otherwise
};

// Another reading of some doubted letters, with a few of the text's words it changes.
struct OtherReading {
  uint32_t changed = 0;  // the cipher letters it reads otherwise
  std::string solved;    // the words as the solution reads them, a space between
  std::string other;     // and as the other reading reads them
};

struct LetterDoubts {
  uint32_t doubted = 0;                // bit c: cipher letter 'A' + c is not sure
  std::string letters;                 // the doubted letters as the solution reads them, in order
  bool no_english = false;             // the solution reads as no English: every letter is doubted
  std::array<std::string, 26> others;  // a doubted letter's other plain letters, likeliest first
  std::vector<OtherReading> readings;  // the closest other readings, closest first (a few)
};

LetterDoubts judge_doubts(const DoubtEvidence& evidence);

// The line under the key's two: '?' under each doubted cipher letter, a blank
// elsewhere, trailing blanks left out; empty when none is doubted.
std::string doubt_marks(const LetterDoubts& doubts);
// "B", "B and M", "B, M and V" (or another conjunction).
std::string joined_letters(std::string_view letters, const char* conjunction);
// One sentence naming the doubted letters (as the solution reads them) and
// how some of their words would read otherwise; empty when none is doubted.
std::string doubt_sentence(const LetterDoubts& doubts);
