#pragma once
// The solver's English, as tools/english_tables.py derives it from a word
// frequency list (english_tables.cpp is generated: run the script, do not
// edit). Symbol 0 frames a word; the letters A to Z are 1 to 26.
#include <cstddef>
#include <cstdint>

// One line per rounded count, most frequent first: the count's log2 times
// four, a blank, then the line's words in order, each a digit (how many
// letters it shares with the word before on the line) and its other
// letters in lower case.
extern const char kEnglishWords[];
// Every word the source counted, in the list or not.
extern const uint64_t kEnglishWordTotal;
// The spread of the log-probability of one word of running English (nats).
extern const double kWordSpread;

constexpr size_t kTrigramSymbols = 27;
constexpr size_t kTrigramCount = kTrigramSymbols * kTrigramSymbols * kTrigramSymbols;
// -log2 of a symbol's probability after the two before it, in tenths of a
// bit; indexed (first * 27 + second) * 27 + next.
extern const uint8_t kTrigramBits[kTrigramCount];
