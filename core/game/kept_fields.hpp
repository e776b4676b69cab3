#pragma once
// The lines of the small files kept between runs (a kept game, the record of
// solved games): a first line that names the file's kind and version, then
// "key value" lines in a fixed order, each number written one way only, so
// that what is read back can be written again byte for byte.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// The most a clock may have counted: a century, in milliseconds.
constexpr int64_t kMostClockMs = int64_t{100} * 366 * 24 * 3600 * 1000;

// The values of text's lines after first, each "key value" with the keys in
// that order and every line ended by an LF; nothing when any differs.
bool take_fields(std::string_view text, std::string_view first, std::initializer_list<std::string_view> keys,
                 std::vector<std::string_view>& values);
// A decimal number as std::to_string writes it: an optional '-', digits
// with no needless leading zero, within [least, most].
bool parse_decimal(std::string_view text, int64_t least, int64_t most, int64_t& value);
