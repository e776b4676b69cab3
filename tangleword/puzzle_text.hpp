#pragma once
// The puzzle's lines: the session's input text by the line rules, each line
// through the letter map, without its line end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/puzzle/letter_map.hpp"
#include "run/session.hpp"

std::vector<std::string> read_puzzle(Session& s, const LetterMap& letter_map);
// The same, or nothing once the coded text passes most bytes (the rest is not read).
std::optional<std::vector<std::string>> read_puzzle_within(Session& s, const LetterMap& letter_map, size_t most);
// The same lines in one string, each ended by an LF (the last one as the
// text ends it): no more than the text's own bytes, however many lines.
std::string read_puzzle_text(Session& s, const LetterMap& letter_map);
