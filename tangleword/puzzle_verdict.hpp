#pragma once
// --check: whether a puzzle tangleword made reads one way from its text,
// told on standard error once the result is written (core/solver/puzzle_check.hpp).
#include <memory>
#include <string>
#include <string_view>

#include "core/puzzle/letter_map.hpp"
#include "core/puzzle/puzzle_letters.hpp"
#include "core/solver/puzzle_check.hpp"
#include "run/program.hpp"

// The check of the puzzle (the letter map's lines, each ended by LF).
PuzzleCheck check_made_puzzle(std::string_view puzzle, const LetterMap& letter_map);
// Its verdict, one sentence.
std::string verdict_of(const PuzzleCheck& check);
// The letters the check would give, each with its plain letter, as a sheet gives them.
LetterTable letters_to_give(const PuzzleCheck& check, const LetterMap& letter_map);

// A line-coded run's puzzle kept as it is written (its first kMostChecked
// bytes), and its verdict told once the result is closed: batch mode's, or
// the dialogue's.
constexpr size_t kMostChecked = 1 << 20;
void check_when_written(LineCoding& coding, const LetterMap& letter_map);
// A sheet's: the verdict, which the sheet fills in, told once the result is closed.
void tell_when_written(LineCoding& coding, const std::shared_ptr<std::string>& verdict);
