#pragma once
// How a program turns stored lines into the bytes its outputs get: every byte
// through one of two maps by the parity of its place in its line, and a fixed
// pair of bytes after each line's CR.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

using ByteMap = std::array<char, 256>;

struct LineCode {
  ByteMap even{};              // bytes at places 0, 2, 4 ... of a line
  ByteMap odd{};               // bytes at places 1, 3, 5 ...
  bool printable_only = false; // bytes outside 32 to 126 are not written; their places still count
  char after_cr[2] = {};       // written after each line's CR
  std::vector<uint16_t> pairs; // two bytes at an even place, as they lie in memory, to their
                               // two codes; 128 KiB, built by build_pairs, or empty
};

// Fills code.pairs from the two maps: code_lines then takes two bytes a look-up
// where it would take one byte at a time, with the same result.
void build_pairs(LineCode& code);

// Room code_lines may need for text of n bytes that holds at most line_ends
// line ends: a line end may give three bytes, every other byte one at most,
// and a few bytes beyond the result may be written over.
constexpr size_t coded_room(size_t n, size_t line_ends) { return n + 2 * line_ends + 8; }

struct Coded {
  size_t size = 0;      // bytes written
  size_t left_out = 0;  // bytes not written for want of a code (their places still count)
};

// text is one or more lines, each ended by CR, CR LF or an LF alone, and
// never starts with the LF of a pair; a last line with no line end gets no
// after_cr. Every line end is coded as a CR. Writes the coded bytes to out,
// with coded_room of space.
Coded code_lines(const LineCode& code, std::string_view text, char* out);
