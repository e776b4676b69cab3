#pragma once
// The puzzle's lines: the session's input text by the line rules, each line
// through the letter map, without its line end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/puzzle/letter_map.hpp"
#include "run/session.hpp"

// Refused past the limit, as read_coded_within refuses.
std::vector<std::string> read_puzzle(Session& s, const LetterMap& letter_map, const TextLimit& limit);
// The same lines in one string, each ended by an LF (the last one as the
// text ends it): no more than the text's own bytes, however many lines.
std::string read_puzzle_text(Session& s, const LetterMap& letter_map, const TextLimit& limit);
