#pragma once
// The puzzle's lines: the session's input text by the line rules, each line
// through the letter map, without its line end.
#include <string>
#include <vector>

#include "core/word/letter_map.hpp"
#include "run/session.hpp"

std::vector<std::string> read_puzzle(Session& s, const LetterMap& letter_map);
