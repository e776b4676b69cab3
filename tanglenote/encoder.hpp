#pragma once
// tanglenote's part of the dialogue: the banner, the key entry and the
// mode question.
#include <cstdint>
#include <string_view>

#include "core/base/random.hpp"
#include "run/program.hpp"

// The key prompts, which batch mode shows on the terminal too.
inline constexpr char kKeyPrompt[] = "Enter your encode/decode key number (less than 32768).\n";
inline constexpr char kConfirmPrompt[] = "Type the key number again to confirm it.\n";

// Prints the banner, reads the key (0 when none is given), reseeds and
// returns the key.
int16_t show_banner_and_read_key(RandomGenerator& rng);
// The dialogue's step: shows the banner, reads the key, draws the tables, then
// asks the mode question.
LineCoding encoder_dialogue(RandomGenerator& rng);
