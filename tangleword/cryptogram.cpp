#include "tangleword/cryptogram.hpp"

#include <cctype>
#include <string>

#include "core/base/messages.hpp"
#include "core/base/versions.hpp"
#include "core/puzzle/letter_map.hpp"
#include "tangleword/puzzle_verdict.hpp"
#include "terminal/console.hpp"

int16_t show_banner_and_seed(RandomGenerator& rng) {
  print_formatted("\n");
  print_formatted("                                TANGLEWORD\n");
  print_formatted("                              Version %s\n", kTanglewordVersion);
  print_formatted("                    A cryptogram maker for the text terminal\n");
  print_formatted("                      Part of the Tangle text programs\n");
  print_formatted("                     Copyright (c) 2026 the Tangle team\n");
  print_formatted("                    Free software under the MIT License\n\n");
  print_formatted("THIS PROGRAM IS A TANGLEWORD PUZZLE GENERATOR!!\n");
  print_formatted("IT TAKES A BODY OF TEXT, CONVERTS TO ALL CAPITALS\n");
  print_formatted("AND ENCRYPTS THE TEXT.\n\n");
  print_formatted("Initializing random number generator.\n\n");
  print_formatted("PRESS ANY KEY (other than 'R', see documentation) TO CONTINUE\n");

  IdleWait wait = count_idle_polls();
  int16_t seed_value = seed_wait_count(wait.polls);
  if (wait.key == 'R' || wait.key == 'r') {
    print_formatted("Enter any number less than 32768 to seed the random number generator\n");
    read_number(seed_value);  // no digit, or no input: the idle count stays
  }
  read_key_raw();
  rng.seed_random(seed_value);
  return seed_value;
}

LineCoding cryptogram_dialogue(RandomGenerator& rng) {
  int16_t seed = show_banner_and_seed(rng);
  LetterMap letter_map{};
  build_letter_map(rng, letter_map);
  // A person at a terminal can make the same puzzle again, with its answer
  // key; a script's transcript stays as it was.
  std::string note;
  if (keys_from_terminal()) {
    std::string shown = std::to_string(seed);
    note = filled(message::kSeedOfPuzzle, {shown, shown});
  }
  LineCoding coding;
  coding.code = make_line_code(letter_map);
  coding.end_note = note;
  if (!note.empty()) {  // told as a note under the seed's
    check_when_written(coding, letter_map);
    coding.verdict = [verdict = coding.verdict] {
      std::string said = verdict();
      said[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(said[0])));
      return filled(message::kVerdictNote, {said});
    };
  }
  return coding;
}
