#pragma once
#include <cstdint>
#include <string_view>

// The number entry's rules: blanks (space, tab, CR, LF), one optional '-'
// (blanks may follow it), then decimal digits taken modulo 65536, read as a
// signed 16-bit value. False when no digit came; value is then untouched.
bool parse_number(std::string_view text, int16_t& value);
// The same rules for a value given whole, as a command-line option's: one
// optional '-' and at least one digit, nothing else. False otherwise.
bool parse_whole_number(std::string_view text, int16_t& value);
// A count given whole on the command line (a width, a number of letters):
// decimal digits only, at most most and never wrapped, as a count that wrapped
// would quietly mean another. False otherwise; value is then untouched.
bool parse_count(std::string_view text, int most, int& value);
// A key typed at a terminal, where a person can be asked again, or a key
// file's line: blanks, one optional '-', digits, blanks, nothing else
// ("12O4" and "secret" are not numbers). False otherwise; value is then untouched.
bool parse_typed_number(std::string_view text, int16_t& value);
