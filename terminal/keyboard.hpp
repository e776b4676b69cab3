#pragma once
// Bytes from the keys' descriptor (given at start; standard input unless
// told otherwise): keys one at a time, special keys skipped, a script's line
// ends taken as Enter. The line entry shares the bytes read ahead.
#include <cstddef>
#include <cstdint>

constexpr int kNoKey = -2;  // nothing waiting

// What ended a wait for input.
enum class Woken { input, timeout, resume };
// Waits until fd (the keys, or another terminal) has bytes; timeout_ms < 0
// waits for ever. A recorded ending signal ends the run from here.
Woken wait_for_input(int timeout_ms, int fd);
// The same for the keys' descriptor.
Woken wait_for_input(int timeout_ms);
// Waits until fd or the keys have bytes (or fd ends): true for fd. A
// recorded ending signal ends the run from here.
bool wait_for_fd_or_keys(int fd);
// Sleeps until the keys have something, a signal arrives or the
// deadline (monotonic; negative for none) passes; false at the deadline.
// A resize or resume that came just before the sleep ends it at once: those
// signals are held off until the sleep begins, and an ending signal has
// written to the wake pipe.
bool sleep_for_input(int64_t deadline);
// Reads what the keys' descriptor has. When wait is false, returns at once
// if nothing is there. Returns false when nothing was added.
bool fill_keys(bool wait, int timeout_ms = -1);
// A byte is read ahead, or (waiting for it when wait is true) one comes.
bool have_byte(bool wait);
// The next byte read ahead, reading more as have_byte does; -1 when none.
int take_byte(bool wait);
// The next byte read ahead and not yet taken, reading nothing; -1 when none.
int take_read_ahead();
// The next byte read ahead, left there; -1 when none.
int peek_read_ahead();
// How many bytes are read ahead and not yet taken.
size_t read_ahead_size();
// The next key: a byte, kNoKey when not waiting and nothing came, or
// kKeysEnded when the keys have ended. A script's line end, LF, CR or
// CR LF, comes as one CR.
int take_key(bool wait);
// The terminal hung up: the run ends as by SIGHUP, or as the end of the keys
// when SIGHUP was ignored at start.
[[noreturn]] void end_on_hangup();
