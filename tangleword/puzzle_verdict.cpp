#include "tangleword/puzzle_verdict.hpp"

#include "core/base/messages.hpp"

PuzzleCheck check_made_puzzle(std::string_view puzzle, const LetterMap& letter_map) {
  LetterTable plain = plain_letters(letter_map);
  LetterCounts counts = count_letters(puzzle);
  std::array<char, 26> answer;
  for (size_t c = 0; c < 26; ++c) answer[c] = counts[c] > 0 ? plain[c] : '.';
  return check_puzzle(puzzle, answer);
}

std::string verdict_of(const PuzzleCheck& check) {
  if (check.no_letters) return message::kNoLettersToRead;
  if (check.one_way && check.give.empty()) return message::kReadsOneWay;
  if (check.one_way) {
    std::string n = std::to_string(check.give.size());
    return check.give.size() == 1 ? std::string(message::kReadsOneWayOneGiven)
                                  : filled(message::kReadsOneWayGiven, {n, n});
  }
  if (check.solved.empty()) return message::kMayReadAnotherWayBare;
  return filled(message::kMayReadAnotherWay, {check.solved, check.other});
}

LetterTable letters_to_give(const PuzzleCheck& check, const LetterMap& letter_map) {
  LetterTable plain = plain_letters(letter_map), given{};
  for (char c : check.give) given[static_cast<size_t>(c - 'A')] = plain[static_cast<size_t>(c - 'A')];
  return given;
}

void check_when_written(LineCoding& coding, const LetterMap& letter_map) {
  auto puzzle = std::make_shared<std::string>();
  coding.also_written = [puzzle](std::string_view coded) {
    if (puzzle->size() < kMostChecked) puzzle->append(coded.substr(0, kMostChecked - puzzle->size()));
  };
  coding.verdict = [puzzle, letter_map] { return verdict_of(check_made_puzzle(*puzzle, letter_map)); };
}

void tell_when_written(LineCoding& coding, const std::shared_ptr<std::string>& verdict) {
  coding.verdict = [verdict] { return *verdict; };
}
