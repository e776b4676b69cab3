#pragma once
// The solver's English, as tools/english_tables.py derives it from a word
// frequency list (english_tables.cpp is generated: run the script, do not
// edit). Symbol 0 frames a word; the letters A to Z are 1 to 26.
#include <cstddef>
#include <cstdint>

// One line per rounded count, most frequent first: the count's log2 times
// four, a blank, then the line's words in order, each a digit (how many
// letters it shares with the word before on the line) and its other letters
// and apostrophes (I'VE, O'CLOCK): in capitals for a name, else in small
// letters.
extern const char kEnglishWords[];
// Every word the source counted, in the list or not.
extern const uint64_t kEnglishWordTotal;
// The spread of the log-probability of one word of running English (nats).
extern const double kWordSpread;
// The share of running English's words that stand as a possessive ('S).
extern const double kPossessiveShare;

// Streams of whole numbers, each in base 26, most significant digit first:
// a capital for each digit but the last (A is 0), a small letter for the last.
// kBrownCounts: the corpus's word total, then for each listed word it holds,
// in list order, the step from the index of the one before (from -1) and its
// count. kWordPairs: for each listed word that begins a kept pair, in list
// order, its index step and how many pairs it begins, then for each the step
// of the second word's index (from -1) and how often the pair stands.
extern const char kBrownCounts[];
extern const char kWordPairs[];
// A pair is kept when one of its words is among this many most frequent
// listed words of the corpus (ties by the word); other pairs tell nothing.
constexpr size_t kPairFrequent = 300;

constexpr size_t kTrigramSymbols = 27;
constexpr size_t kTrigramCount = kTrigramSymbols * kTrigramSymbols * kTrigramSymbols;
// A stream of kTrigramCount numbers: -log2 of a symbol's probability after
// the two before it, in tenths of a bit, for (first * 27 + second) * 27 + next.
extern const char kTrigramBits[];

// The letter quadgrams of running English with no word breaks: the least
// value, then for each quadgram kept, by index ((a * 26 + b) * 26 + c) * 26
// + d (A is 0), its step from the one before (from -1) and its value less the
// least; a value is -log2 of the quadgram's share of all, in half bits, and
// kQuadgramFloor that of a quadgram not kept.
extern const char kQuadgramBits[];
extern const int kQuadgramFloor;
constexpr size_t kQuadgramCount = 26 * 26 * 26 * 26;
