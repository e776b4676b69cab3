#pragma once
// A thread no signal is ever handled on: made with every signal blocked, it
// takes that mask from its first instruction, so signals reach the program's
// own thread, as everywhere else.
#include <pthread.h>

#include <cstddef>

// Starts run(arg) on a new thread with a stack of stack_size bytes; false,
// and nothing started, when none could be made.
bool start_quiet_thread(pthread_t& thread, void* (*run)(void*), void* arg, size_t stack_size);
