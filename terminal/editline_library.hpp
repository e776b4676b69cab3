#pragma once
// libedit, loaded when the line editor first starts, not when the program
// does: batch mode, --help and every mode that edits no line at a terminal
// neither load it nor the libraries it needs, which cost a tiny run about a
// third of its start-up. Its declarations give the types; nothing here links it.
#include <editline/readline.h>

#include <cstdio>

struct EditlineLibrary {
  decltype(&::readline) readline;
  decltype(&::rl_initialize) rl_initialize;
  decltype(&::rl_forced_update_display) rl_forced_update_display;
  decltype(&::rl_completion_matches) rl_completion_matches;
  decltype(&::rl_filename_completion_function) rl_filename_completion_function;
  // The editor's settings, where they lie in the library.
  decltype(&::rl_catch_signals) rl_catch_signals;
  decltype(&::rl_catch_sigwinch) rl_catch_sigwinch;
  decltype(&::rl_getc_function) rl_getc_function;
  decltype(&::rl_instream) rl_instream;
  decltype(&::rl_attempted_completion_function) rl_attempted_completion_function;
  decltype(&::rl_basic_word_break_characters) rl_basic_word_break_characters;
  decltype(&::rl_completion_append_character) rl_completion_append_character;
};

// The library, loaded at the first call; nullptr when it cannot be loaded
// or lacks a name above.
const EditlineLibrary* editline_library();
