/*
 * Starts a thread with all blockable signals blocked: it inherits the mask the caller holds just
 * while creating it.
 */
#include "core/thread/quiet_thread.hpp"

#include <signal.h>

bool start_quiet_thread(pthread_t& thread, void* (*run)(void*), void* arg, size_t stack_size) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  bool started = false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    pthread_attr_setstacksize(&attributes, stack_size);
    started = pthread_create(&thread, &attributes, run, arg) == 0;
    pthread_attr_destroy(&attributes);
  }
  // Reached after a failed start too, so the caller gets its own mask back.
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}
