#pragma once
// Runs a real program with scripted keys on its standard input.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

struct RunResult {
  int status = -1;      // exit status, or 128 + signal
  std::string console;  // everything written to standard error, and to standard output
                        // unless it is kept apart
  std::string output;   // standard output, when it is kept apart
};

// What the program's standard output is.
enum class Stdout {
  console,  // the same pipe as standard error
  apart,    // a pipe of its own
  broken,   // a pipe whose reading end is closed before the program starts
  closed,   // no open descriptor
};

struct RunOptions {
  std::vector<std::string> args;  // after the program's name
  std::string keys;               // the whole of standard input
  std::filesystem::path cwd;      // working directory; empty for the current one
  std::string path;               // PATH for the program; empty keeps ours
  // Largest file the program may write (a soft limit, SIGXFSZ ignored, so a
  // write beyond it fails); none when empty.
  std::optional<size_t> file_size_limit = std::nullopt;
  std::vector<std::string> env = {};  // NAME=value, set for the program
  // Runs beside the program, given its process id, while its output is read.
  std::function<void(pid_t)> during = nullptr;
  // Largest address space the program may take (as ulimit -v); none when empty.
  std::optional<size_t> memory_limit = std::nullopt;
  Stdout stdout_is = Stdout::console;
  bool no_terminal = false;  // a session of its own: no controlling terminal to open
};

RunResult run_program(const std::string& program, const RunOptions& options);

// In a child: starts the program with these arguments after its name; never returns.
[[noreturn]] void exec_program(const std::string& program, const std::vector<std::string>& args);

// A fresh directory, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  // A stand-in spooler, lpr unless named, that appends what it is given to the
  // file "printed"; returns a PATH that finds it first.
  std::string printer_path(const std::string& script = "cat >> \"$(dirname \"$0\")/../printed\"",
                           const std::string& name = "lpr") const;

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);

// Each piece must appear in the text, in this order.
::testing::AssertionResult appear_in_order(const std::string& text, std::initializer_list<std::string> pieces);

// The seed tangleword told on its console when the clock chose it: the number
// after "tangleword: The seed is " at the start, or empty when it does not start so.
std::string told_seed(const std::string& console);
