#pragma once
// How a program turns stored lines into the bytes its outputs get: every byte
// through one of two maps by the parity of its place in its line, and fixed
// bytes in place of each line end. The places are those of the bytes written:
// a byte left out takes none.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text/coding_path.hpp"

using ByteMap = std::array<char, 256>;

struct LineCode {
  ByteMap even{};                        // bytes at places 0, 2, 4 ... of a line
  ByteMap odd{};                         // bytes at places 1, 3, 5 ...
  bool printable_only = false;           // bytes outside 32 to 126 are not written and take no place
  char line_end[3] = {};                 // written in place of each line end: the line's framing
  uint8_t line_end_size = 0;             // bytes of line_end used, 1 to 3
  std::vector<uint16_t> pairs;           // two bytes at an even place, as they lie in memory, to their
                                         // two codes; 128 KiB, built by build_pairs, or empty
  CodingPath path = CodingPath::plain;   // the loop code_lines takes
  bool line_ends_as_they_stand = false;  // each line end written as it stood, not line_end: read
                                         // through read_coded, on the plain loop for avx512vbmi
};

// Fills code.pairs from the two maps: the plain loop then takes two bytes a
// look-up where it would take one byte at a time, with the same result.
void build_pairs(LineCode& code);

constexpr uint64_t kPairTableWorth = 96 << 10;  // text bytes below which the pair table costs more than it saves

// Once the maps are final: code_lines takes path from here on, which the
// machine must have, and the plain loop its pair table, unless the text is
// known to hold fewer than kPairTableWorth bytes (most_text): on a short
// text building it takes longer than coding byte by byte.
void prepare_coding(LineCode& code, CodingPath path, uint64_t most_text = UINT64_MAX);

// The text as the line rules leave it: every byte as it stands, each line
// end one LF.
LineCode plain_text_code();

// The text as the line rules leave it with its line ends as they stood:
// nothing changed or added.
LineCode text_as_it_stands_code();

// Unix text: the line end without its CR.
void use_unix_line_ends(LineCode& code);

// Room code_lines may need for text of n bytes that holds at most line_ends
// line ends: a line end may give three bytes, every other byte one at most,
// and a few bytes beyond the result may be written over.
constexpr size_t coded_room(size_t n, size_t line_ends) { return n + 2 * line_ends + 8; }

// Room for the echo of text of n bytes that holds at most line_ends line
// ends: each line end may become a CR LF, and a few bytes beyond may be
// written over.
constexpr size_t echo_room(size_t n, size_t line_ends) { return n + line_ends + 8; }

struct Coded {
  size_t size = 0;       // bytes written
  size_t left_out = 0;   // bytes not written for want of a code
  size_t taken = 0;      // bytes of the text coded: all of it, or the lines before a stop
  size_t echo_size = 0;  // bytes of the echo written
};

// text is one or more lines, each ended by CR, CR LF or an LF alone, and
// never starts with the LF of a pair; a last line with no line end gets no
// line_end. Writes the coded bytes to out, with coded_room of space.
//
// A backspace takes back the byte before it in its line, as the editing rules
// say, where every byte of the line so far was written. The coding stops at
// the line of a Ctrl-Z, or of a backspace after a byte left out: those lines
// are the line reader's to edit. The bytes of the text before that line are
// then taken, and their code written.
//
// With echo (echo_room of space), the lines taken are also echoed there as
// the console shows them: every byte but the backspaces, and each line end
// as CR LF. A code that keeps line ends as they stand makes no echo, and
// takes a text starting with the LF of a pair, as its reader hands it out.
Coded code_lines(const LineCode& code, std::string_view text, char* out, char* echo = nullptr);
