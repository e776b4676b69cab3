#pragma once
// The system's print spooler, and where a job waits for it.
#include <signal.h>

#include <string>

// Where a print job is held until it is handed over: TMPDIR, or /tmp.
std::string spool_folder();

// The system's print spooler: lpr, or lp where there is no lpr, found on PATH
// and started without a shell only once a whole job is ready.
class Spooler {
 public:
  // Finds the program; false when neither can be started.
  bool find();
  // Asks the spooler's own lpstat, beside the program, whether the queue it
  // will print on exists (the queue given, else its default). False only
  // when lpstat says plainly that it does not, or that there is no default;
  // complaint() then holds its words. Where lpstat is missing, slow, or
  // unclear, or a signal ends the run meanwhile, true: printing goes on.
  bool queue_exists();
  // The queue to print on, handed to lpr as -P, to lp as -d; none for the spooler's choice.
  void use_queue(const std::string& queue) { queue_ = queue; }
  // Hands it the bytes of fd from the start as its standard input and waits
  // for it; false when it could not start or did not succeed.
  bool print(int fd);
  // Ends a hand-over cut short by an abort. Async-signal-safe.
  void stop() const {
    if (running_ > 0) kill(running_, SIGTERM);
  }
  // Why find() or print() failed: the spooler's own words, else the
  // system's reason or how it ended, in parentheses.
  const std::string& complaint() const { return complaint_; }

 private:
  std::string program_;                 // full path of lpr or lp
  std::string queue_;                   // the queue asked for, or empty
  volatile sig_atomic_t running_ = -1;  // its process during print(), else -1
  std::string complaint_;
};
