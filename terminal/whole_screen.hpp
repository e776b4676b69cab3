#pragma once
// A screen of its own on a terminal given by its descriptor, taken after
// batch mode's start: keys and screen both there, the terminal's whole size,
// its alternate screen; the shell's screen comes back at every way out.
// Drawn with the operations of screen.hpp, keys from screen_keys.hpp.

// False, and nothing changed, when fd is no terminal whose TERM names a screen.
bool open_whole_screen(int fd);
// The shell's screen back and the terminal restored; the console is
// standard error again, as in batch mode. Nothing when none is open.
void close_whole_screen();
