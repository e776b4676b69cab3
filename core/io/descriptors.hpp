#pragma once
// What the files know of the process around them: the hooks the terminal
// layer installs, and the standard descriptors.
#include <string>

// The terminal layer tells the files through this hook that a signal which
// ends the run is pending: a read or write it cut short then gives up
// instead of starting again. Without a hook, none is ever pending.
void set_signal_pending_hook(bool (*pending)());
// Called before a call that may wait long (an open, which waits for a pipe's
// other end; a read with nothing ready), so what the console holds is
// shown before it. fd is the descriptor the read waits on, -1 for an open;
// the hook may wait for it itself. Without a hook, nothing is called.
// Returns the hook it replaces (nullptr for none).
using WaitHook = void (*)(int fd);
WaitHook set_wait_hook(WaitHook before_wait);

// What the hooks say, for the files' own loops.
bool signal_pending();
void before_wait(int fd = -1);
// A read of fd would wait: nothing is ready on it now.
bool would_wait(int fd);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file opened later takes the place of a standard stream. 0, or an errno value.
int open_missing_standard_streams();

// Whether name is one of the system's names for descriptor fd of this
// process (/dev/stdout, /dev/fd/1, /proc/self/fd/1 for fd 1): opened by such
// a name the file would be a new open of it, from its start.
bool names_own_descriptor(const std::string& name, int fd);
