#pragma once
#include <cstdint>
#include <string_view>

// The number entry's rules: blanks (space, tab, CR, LF), one optional '-'
// (blanks may follow it), then decimal digits taken modulo 65536, read as a
// signed 16-bit value. False when no digit came; value is then untouched.
bool parse_number(std::string_view text, int16_t& value);
