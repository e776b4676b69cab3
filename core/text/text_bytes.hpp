#pragma once
// The bytes with a meaning of their own in the text the programs read and
// write, and the tests on them, a byte or a word of eight at a time.
#include <cstdint>
#include <string_view>

#include "core/text/words.hpp"

constexpr char kBackspace = 8;  // removes the byte before it
constexpr char kLineFeed = 10;
constexpr char kFormFeed = 12;              // ends printed output
constexpr char kReturn = 13;                // Enter; ends a line
constexpr char kCtrlZ = 26;                 // ends the text, and ends a file output
constexpr std::string_view kCrLf = "\r\n";  // how a line end is written and shown

// CR or LF: either ends a line, and the two together end one.
inline bool is_line_end(char c) { return c == kReturn || c == kLineFeed; }
inline uint64_t line_end_bytes(uint64_t w) { return bytes_equal(w, kReturn) | bytes_equal(w, kLineFeed); }
// A byte the line reader acts on rather than stores as it is.
inline bool is_edit_byte(char c) { return c == kBackspace || c == kLineFeed || c == kReturn || c == kCtrlZ; }
// The same, flagged for each byte of a word.
inline uint64_t edit_bytes(uint64_t w) {
  return bytes_equal(w, kBackspace) | bytes_equal(w, kLineFeed) | bytes_equal(w, kReturn) | bytes_equal(w, kCtrlZ);
}
// Most words hold no byte below 27 and so no edit byte: one cheap test.
inline bool may_hold_edit_bytes(uint64_t w) { return bytes_below(w, kCtrlZ + 1) != 0; }

// Codes 32 (space) to 126 ('~'): the characters a message can be encoded in.
inline bool is_printable(unsigned char c) { return c >= 32 && c <= 126; }
// Bytes outside 32 to 126, flagged for each byte of a word.
inline uint64_t unprintable_bytes(uint64_t w) { return (bytes_below(w, 32) | w | (w + kOnes)) & kHighs; }
