// Both programs run by their options, without the dialogue: files and the
// standard streams, the key and the seed, the printer, the answer key, the
// exit statuses.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_program.hpp"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

struct Flavour {
  const char* name;
  const char* path;
  Args code;                  // the options that fix the key or the seed at 1234
  const char* dialogue_keys;  // the dialogue with two arguments, the same key or seed
};

const Flavour kTanglenote = {"tanglenote", TANGLENOTE_PATH, {"-k", "key"}, "ab*1234\nen"};
const Flavour kTangleword = {"tangleword", TANGLEWORD_PATH, {"--seed=1234"}, "ab*R1234\nn"};

void PrintTo(const Flavour& f, std::ostream* os) { *os << f.name; }
std::string flavour_name(const ::testing::TestParamInfo<Flavour>& info) { return info.param.name; }

const std::string kText = "Dear diary,\r\nToday was fine: 3 cups of tea & 1 walk.\r\n\r\nTHE END?\r\n";

Args operator+(Args a, const Args& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Without the CR bytes and the Ctrl-Z at the end: the Unix text of a result.
std::string unix_text(std::string bytes) {
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  std::erase(bytes, '\r');
  return bytes;
}

class BatchRuns : public ::testing::Test {
 protected:
  explicit BatchRuns(const Flavour& program) : flavour(program) {
    dir.write("key", "1234\n");
    dir.write("in.txt", kText);
  }
  // Never a controlling terminal: a missing key option must not ask the
  // terminal the tests run in.
  RunResult run(Args args, const std::string& input = {}, Stdout out = Stdout::apart, const std::string& path = {}) {
    RunOptions options{std::move(args), input, dir.path(), path};
    options.stdout_is = out;
    options.no_terminal = true;
    return run_program(flavour.path, options);
  }
  RunResult coded(Args args, const std::string& input = {}) { return run(flavour.code + args, input); }
  // What the dialogue writes into a file for kText, with the same key or seed.
  std::string dialogue_result() {
    RunResult r = run_program(flavour.path, {{"in.txt", "dialogue.out"}, flavour.dialogue_keys, dir.path(), {}});
    EXPECT_EQ(r.status, 0) << r.console;
    return dir.read("dialogue.out");
  }
  const Flavour& flavour;
  TempDir dir;
};

class Batch : public BatchRuns, public ::testing::WithParamInterface<Flavour> {
 protected:
  Batch() : BatchRuns(GetParam()) {}
};

TEST_P(Batch, TheSameBytesAsTheDialogueBetweenFilesAndThroughPipes) {
  std::string expected = dialogue_result();
  ASSERT_EQ(expected.back(), '\x1a');

  RunResult r = coded({"in.txt", "out"});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("out"), expected);
  EXPECT_EQ(r.console, "") << "nothing echoed, no banner";
  EXPECT_EQ(r.output, "");

  for (const Args& operands : {Args{}, Args{"-"}, Args{"-", "-"}}) {
    r = coded(operands, kText);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output, expected) << ::testing::PrintToString(operands);
    EXPECT_EQ(r.console, "");
  }
  r = coded({"in.txt"});
  EXPECT_EQ(r.output, expected);
  r = coded({"-", "out2"}, kText);
  EXPECT_EQ(dir.read("out2"), expected);

  // Options among and after the operands, as GNU tools take them.
  r = run(Args{"in.txt"} + flavour.code + Args{"out3", "-u"});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("out3"), unix_text(expected));
}

TEST_P(Batch, NamesThatBeginWithADash) {
  dir.write("-x", kText);
  std::string expected = dialogue_result();
  RunResult r = coded({"--", "-x", "-out"});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("-out"), expected);
  r = coded({"./-x"});
  EXPECT_EQ(r.output, expected);
  // Without "--" the name is an option, which the program does not know.
  r = coded({"-x"});
  EXPECT_EQ(r.status, 2);
  // The dialogue takes "--" too, and the names after it.
  r = run_program(flavour.path, {{"--", "-x", "-dialogue"}, flavour.dialogue_keys, dir.path(), {}});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("-dialogue"), expected);
}

TEST_P(Batch, TheInputsLineRulesAndNotesAsInTheDialogue) {
  // LF, CR and CR LF line ends, and a last line without one, give the same result.
  dir.write("lf.txt", "Dear diary,\nToday was fine: 3 cups of tea & 1 walk.\n\rTHE END?");
  EXPECT_EQ(coded({"lf.txt"}).output, dialogue_result());
  // The notes go to standard error after the program's name; the result alone to standard output.
  std::string name = flavour.name;
  dir.write("notes.txt", "tab\there\r\nend\r\n\x1anot read\r\n");
  RunResult r = coded({"notes.txt"});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(appear_in_order(
      r.console, {name + ": Note: the text of notes.txt ended at a Ctrl-Z byte; what follows it was not read.\n"}));
  EXPECT_EQ(r.console.find(name + ": Note: 1 character was left out") != std::string::npos, name == "tanglenote");
  EXPECT_EQ(r.output.find("Note"), std::string::npos);
  RunResult piped = coded({}, dir.read("notes.txt"));
  EXPECT_EQ(piped.output, r.output);
  EXPECT_TRUE(appear_in_order(piped.console, {name + ": Note: the text of standard input ended at a Ctrl-Z"}));
}

TEST_P(Batch, UnixTextHasLfLineEndsAndNoCtrlZ) {
  std::string expected = dialogue_result();
  for (const char* option : {"-u", "--unix-text"}) {
    RunResult r = coded({option, "in.txt"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output, unix_text(expected));
    EXPECT_EQ(r.output.find_first_of("\r\x1a"), std::string::npos);
  }
}

TEST_P(Batch, ThePrinterAloneOrBesideTheOutput) {
  std::string expected = dialogue_result();
  std::string body = expected.substr(0, expected.size() - 1);
  std::string path = dir.printer_path(
      "echo \"$@\" >> \"$(dirname \"$0\")/../arguments\"; "
      "cat >> \"$(dirname \"$0\")/../printed\"");
  struct Case {
    Args args;
    std::string output;  // standard output
    const char* file;    // a file written, or nullptr
    std::string file_bytes;
    std::string printed;
    const char* arguments;  // what lpr was given
  };
  const Case cases[] = {
      {{"-p", "in.txt"}, "", nullptr, "", body + "\f", ""},
      {{"--print", "in.txt", "-"}, expected, nullptr, "", body + "\f", ""},
      {{"-p", "in.txt", "both"}, "", "both", expected, body + "\f", ""},
      {{"-P", "lab", "in.txt"}, "", nullptr, "", body + "\f", "-P lab"},
      {{"--printer=lab 2", "-u", "in.txt", "file"},
       "",
       "file",
       unix_text(expected),
       unix_text(body) + "\f",
       "-P lab 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    fs::remove(dir / "printed");
    fs::remove(dir / "arguments");
    RunResult r = run(flavour.code + c.args, {}, Stdout::apart, path);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.output, c.output);
    if (c.file) {
      EXPECT_EQ(dir.read(c.file), c.file_bytes);
    }
    EXPECT_EQ(dir.read("printed"), c.printed);
    EXPECT_EQ(dir.read("arguments"), std::string(c.arguments) + "\n");
  }
  // Where there is no lpr, lp takes the queue as -d.
  fs::create_directories(dir / "lp-bin");
  dir.write("lp-bin/lp", "#!/bin/sh\nPATH=/usr/bin:/bin\necho \"$@\" > \"$(dirname \"$0\")/../arguments\"\n");
  fs::permissions(dir / "lp-bin" / "lp", fs::perms::owner_all);
  RunResult r = run(flavour.code + Args{"-Plab", "in.txt"}, {}, Stdout::apart, (dir / "lp-bin").string());
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("arguments"), "-d lab\n");

  r = run(flavour.code + Args{"-p", "in.txt"}, {}, Stdout::apart, (dir / "empty-bin").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, std::string(flavour.name) + ": Printer is not ready!!  Program aborted.\n" + flavour.name +
                           ": (lpr, lp: No such file or directory)\n");
}

// The queue is asked for with a time limit: a scheduler that does not answer
// is no answer, and printing goes on; Ctrl-C ends the wait at once.
TEST_P(Batch, AQueueThatIsSlowToAnswerIsNoAnswer) {
  std::string expected = dialogue_result();
  std::string path = dir.printer_path();
  dir.printer_path("touch \"$(dirname \"$0\")/../asked\"; exec sleep 30", "lpstat");
  auto started = std::chrono::steady_clock::now();
  RunResult r = run(flavour.code + Args{"-p", "in.txt"}, {}, Stdout::apart, path);
  auto spent = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(fs::exists(dir / "asked"));
  EXPECT_EQ(dir.read("printed"), expected.substr(0, expected.size() - 1) + "\f");
  EXPECT_GE(spent, std::chrono::seconds(2));
  EXPECT_LT(spent, std::chrono::seconds(20));

  fs::remove(dir / "asked");
  fs::remove(dir / "printed");
  RunOptions options{flavour.code + Args{"-p", "in.txt"}, {}, dir.path(), path};
  options.no_terminal = true;
  options.during = [&](pid_t pid) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(dir / "asked") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGINT);
  };
  started = std::chrono::steady_clock::now();
  r = run_program(flavour.path, options);
  spent = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(r.status, 128 + SIGINT);
  EXPECT_LT(spent, std::chrono::seconds(2));
  EXPECT_FALSE(fs::exists(dir / "printed"));
}

// Started by a caller that ignores SIGCHLD, the spooler is still waited for:
// a job that was printed is no failure.
TEST_P(Batch, APrintedJobSucceedsWhereTheCallerIgnoresItsChildren) {
  std::string expected = dialogue_result();
  RunOptions options{Args{"-c", "trap '' CHLD; exec \"$0\" \"$@\"", flavour.path} + flavour.code + Args{"-p", "in.txt"},
                     {},
                     dir.path(),
                     dir.printer_path()};
  options.no_terminal = true;
  RunResult r = run_program("/bin/bash", options);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("printed"), expected.substr(0, expected.size() - 1) + "\f");
}

TEST_P(Batch, CommandLinesThatCannotRunGiveStatusTwo) {
  std::string name = flavour.name;
  struct Case {
    Args args;
    std::string message;  // the start of standard error
  };
  const Case cases[] = {
      {{"-x", "in.txt"}, name + ": invalid option -- 'x'\nTry '" + name + " --help'.\n"},
      {{"--no-such-option"}, name + ": option '--no-such-option' is not known\nTry '"},
      {{"-P"}, name + ": option requires an argument -- 'P'\nTry '"},
      {{"-u", "in.txt", "out", "third"}, name + ": extra operand 'third'\nTry '"},
  };
  for (const Case& c : cases) {
    RunResult r = run(flavour.code + c.args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.console.substr(0, c.message.size()), c.message);
    EXPECT_EQ(r.output, "");
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
  // The result is never bound for a closed standard output.
  RunResult r = run(flavour.code + Args{"in.txt"}, {}, Stdout::closed);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.console, name + ": Standard output is closed: give an output file.\n");
  r = run(flavour.code + Args{"in.txt", "out"}, {}, Stdout::closed);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("out"), dialogue_result());
}

// A name with control bytes in a message cannot drive the terminal that
// shows standard error.
TEST_P(Batch, NamesInMessagesAreShownSafely) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"a\x1b]0;owned\x07"
       "b",
       "a^[]0;owned^Gb"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\xc2\\x9b2J"},
      {"csi\x9b"
       "2J\xff",
       "csi\\x9b2J\\xff"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      // A right-to-left override would show "txt.exe" as "exe.txt".
      {"txt.\xe2\x80\xae"
       "exe",
       "txt.\\xe2\\x80\\xaeexe"},
      {"\xe2\x81\xa7"
       "isolated\xe2\x81\xa9",
       "\\xe2\\x81\\xa7isolated\\xe2\\x81\\xa9"},
  };
  for (const Case& c : cases) {
    RunResult r = coded({c.name, "out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, std::string(flavour.name) + ": Cannot open " + c.shown + "!!  Program aborted.\n" +
                             flavour.name + ": (No such file or directory)\n");
  }
  RunResult r = run({"--\x1b[2Jx"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(appear_in_order(r.console, {"option '--^[[2Jx' is not known"})) << r.console;
}

// An option's FILE given empty names no file: the command line cannot run.
TEST(BatchFileOptions, AnEmptyFileNameIsACommandLineError) {
  struct Case {
    const char* path;
    Args args;
  };
  const Case cases[] = {
      {TANGLENOTE_PATH, {"--key-file=", "in.txt", "out"}},
      {TANGLENOTE_PATH, {"-k", "", "in.txt", "out"}},
      {TANGLEWORD_PATH, {"-s1", "--answer-key=", "in.txt", "out"}},
      {TANGLEWORD_PATH, {"-s1", "-a", "", "in.txt", "out"}},
  };
  TempDir dir;
  dir.write("in.txt", kText);
  for (const Case& c : cases) {
    RunOptions options{c.args, {}, dir.path(), {}};
    options.no_terminal = true;
    RunResult r = run_program(c.path, options);
    std::string name = fs::path(c.path).filename();
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.console, name + ": a file name cannot be empty\nTry '" + name + " --help'.\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
}

// The spool file cannot be made: the message names the folder it was to be in.
TEST_P(Batch, ASpoolFileThatCannotBeMadeNamesItsFolder) {
  RunOptions options{flavour.code + Args{"-p", "in.txt"}, {}, dir.path(), dir.printer_path()};
  options.env = {"TMPDIR=" + (dir / "none").string()};
  options.no_terminal = true;
  RunResult r = run_program(flavour.path, options);
  std::string name = flavour.name;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, name + ": Printer is not ready!!  Program aborted.\n" + name + ": (" + (dir / "none").string() +
                           ": No such file or directory)\n");
}

TEST_P(Batch, FailuresWhileRunningGiveStatusOne) {
  std::string name = flavour.name;
  fs::create_directory(dir / "folder");
  dir.write("out", "kept");
  struct Case {
    Args args;
    std::vector<std::string> lines;  // of the message, each after the program's name
  };
  const Case cases[] = {
      {{"missing.txt", "out"}, {"Cannot open missing.txt!!  Program aborted.", "(No such file or directory)"}},
      {{"folder", "out"}, {"Cannot open folder!!  Program aborted.", "(Is a directory)"}},
      {{"in.txt", "no/such/dir/out"},
       {"Can't open no/such/dir/out!!  Program aborted.", "(No such file or directory)"}},
      {{"in.txt", "/dev/full"},
       {"Cannot write to /dev/full!!  Program aborted.", "(No space left on device)",
        "/dev/full holds only the text before the failure."}},
      {{"in.txt", "in.txt"}, {"Input and output are the same file!!  Program aborted."}},
      {{"out", "./out"}, {"Input and output are the same file!!  Program aborted."}},
  };
  for (const Case& c : cases) {
    RunResult r = coded(c.args);
    EXPECT_EQ(r.status, 1) << ::testing::PrintToString(c.args);
    std::string message;
    for (const std::string& line : c.lines) message += name + ": " + line + "\n";
    EXPECT_EQ(r.console, message);
  }
  EXPECT_EQ(dir.read("in.txt"), kText);
  EXPECT_EQ(dir.read("out"), "kept");
  // A file the run made and never wrote is gone; one that was there stays.
  dir.write("empty", "");
  for (const char* file : {"new", "empty"}) {
    RunResult r = coded({"missing.txt", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(fs::exists(dir / file), file == std::string("empty")) << file;
  }
}

// A reader that has had enough ends the run quietly, by SIGPIPE, as a filter
// ends; where SIGPIPE was ignored at start, it is a failed write.
TEST_P(Batch, AClosedPipeEndsTheRunQuietly) {
  std::string line = "The quick brown fox jumps over the lazy dog, 0123456789 times.\r\n";
  std::string big;
  while (big.size() < (4u << 20)) big += line;
  dir.write("big.txt", big);
  std::string name = flavour.name;
  const std::string failed = name + ": Cannot write to standard output!!  Program aborted.\n" + name +
                             ": (Broken pipe)\n" + name + ": standard output holds only the text before the failure.\n";
  struct Case {
    const char* script;  // "$0" "$@" runs the program with the options for 1234
    std::string out;     // what the script writes on standard output
    std::string console;
  };
  const Case cases[] = {
      {"\"$0\" \"$@\" big.txt | head -c1 > /dev/null; echo \"${PIPESTATUS[0]}\"", "141\n", ""},
      {"\"$0\" \"$@\" big.txt - | true; echo \"${PIPESTATUS[0]}\"", "141\n", ""},
      {"\"$0\" \"$@\" -u big.txt /dev/stdout | head -c0; echo \"${PIPESTATUS[0]}\"", "141\n", ""},
      {"trap '' PIPE; \"$0\" \"$@\" big.txt | head -c1 > /dev/null; echo \"${PIPESTATUS[0]}\"", "1\n", failed},
  };
  for (const Case& c : cases) {
    RunOptions options{Args{"-c", c.script, flavour.path} + flavour.code, {}, dir.path(), {}};
    options.stdout_is = Stdout::apart;
    options.no_terminal = true;
    RunResult r = run_program("/bin/bash", options);
    EXPECT_EQ(r.output, c.out) << c.script;
    EXPECT_EQ(r.console, c.console) << c.script;
  }
  // A pipe closed before the start.
  RunResult r = run(flavour.code + Args{"in.txt"}, {}, Stdout::broken);
  EXPECT_EQ(r.status, 128 + SIGPIPE);
  EXPECT_EQ(r.console, "");
}

// Standard output is written where the shell left it: never emptied, so an
// append, a compound redirection and a failing run keep what it held.
TEST_P(Batch, StandardOutputIsWrittenWhereItStands) {
  std::string expected = dialogue_result();
  fs::create_directory(dir / "folder");
  struct Case {
    const char* script;  // "$0" "$@" runs the program with the options for 1234
    int status;
    std::string file;  // what f holds after it
  };
  const Case cases[] = {
      {"echo hdr > f; \"$0\" \"$@\" in.txt >> f", 0, "hdr\n" + expected},
      {"{ echo hdr; \"$0\" \"$@\" in.txt; } > f", 0, "hdr\n" + expected},
      {"{ echo hdr; \"$0\" \"$@\" in.txt /dev/stdout; } > f", 0, "hdr\n" + expected},
      {"{ echo hdr; \"$0\" \"$@\" in.txt /dev/fd/1; } > f", 0, "hdr\n" + expected},
      {"echo hdr > f; \"$0\" \"$@\" in.txt /proc/self/fd/1 >> f", 0, "hdr\n" + expected},
      {"echo hdr > f; \"$0\" \"$@\" in.txt /dev/stderr 2>> f", 0, "hdr\n" + expected},
      {"{ echo hdr >&2; \"$0\" \"$@\" in.txt /dev/fd/2; } 2> f", 0, "hdr\n" + expected},
      {"echo hdr > f; \"$0\" \"$@\" < folder >> f", 1, "hdr\n"},
      {"{ echo hdr; \"$0\" \"$@\" - /dev/stdout < folder; } > f", 1, "hdr\n"},
  };
  for (const Case& c : cases) {
    RunOptions options{Args{"-c", c.script, flavour.path} + flavour.code, {}, dir.path(), {}};
    options.no_terminal = true;
    RunResult r = run_program("/bin/bash", options);
    EXPECT_EQ(r.status, c.status) << c.script << "\n" << r.console;
    EXPECT_EQ(dir.read("f"), c.file) << c.script;
  }
}

// Out of memory, the message still goes to standard error after the program's
// name, apart from the text on standard output.
TEST_P(Batch, ALineThatCannotBeHeldAbortsOnStandardError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit leaves";
#endif
  std::string name = flavour.name;
  dir.write("huge.txt", "abc\r\n" + std::string(40u << 20, 'x') + "\r\n");
  RunOptions options{flavour.code + Args{"huge.txt"}, {}, dir.path(), {}};
  options.stdout_is = Stdout::apart;
  options.no_terminal = true;
  options.memory_limit = 24u << 20;
  RunResult r = run_program(flavour.path, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, name + ": Out of memory!!  Program aborted.\n" + name +
                           ": standard output holds only the text before the failure.\n");
  // a b c as key 1234 or seed 1234 write them
  EXPECT_EQ(r.output, name == "tanglenote" ? "%ko\r\n" : "ODV\r\n\n");
}

// A text of one endless line is refused past the most of a line held
// whole, within a GiB of address space, and the output made for it goes.
TEST_P(Batch, AnEndlessLineIsRefusedPastTheLimit) {
  const std::string name = flavour.name;
  RunOptions options{flavour.code + Args{"/dev/zero", "out.txt"}, {}, dir.path(), {}};
  options.no_terminal = true;
#if !defined(__SANITIZE_ADDRESS__)  // its shadow memory needs more address space
  options.memory_limit = size_t{1} << 30;
#endif
  RunResult r = run_program(flavour.path, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, name + ": A line of the text is too long to code: 134217728 bytes at most.\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
}

TEST_P(Batch, HelpAndVersion) {
  for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"-u", "--help", "-x"}}) {
    RunResult r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.rfind("Usage: " + std::string(flavour.name) + " [OPTION]... [INPUT [OUTPUT]]\n", 0), 0u);
    EXPECT_EQ(r.console, "");
  }
  for (const Args& args : {Args{"--version"}, Args{"-V"}}) {
    RunResult r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, std::string(flavour.name) + (flavour.name == std::string("tanglenote") ? " 1.0\n" : " 1.1\n"));
  }
  // What the key protects, said where a user looks first.
  if (flavour.name == std::string("tanglenote")) {
    RunResult help = run({"--help"});
    EXPECT_TRUE(appear_in_order(help.output, {"at most 65,536", "try every key in well under a second", "casual reader",
                                              "real encryption tool"}))
        << help.output;
  }
  RunResult r = run({"--help"}, {}, Stdout::closed);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, std::string(flavour.name) + ": Cannot write to standard output!!  Program aborted.\n");
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Batch, ::testing::Values(kTanglenote, kTangleword), flavour_name);

// ---- tanglenote: the key --------------------------------------------------

class TanglenoteBatch : public BatchRuns {
 protected:
  TanglenoteBatch() : BatchRuns(kTanglenote) {}
  RunResult with_key_file(const std::string& bytes, Args more = {}) {
    dir.write("k", bytes);
    return run(Args{"-k", "k"} + more, kText);
  }
};

TEST_F(TanglenoteBatch, KeyFileTakesTheKeyEntrysRules) {
  std::string key_1234 = with_key_file("1234\n").output;
  struct Case {
    const char* key_file;
    const char* same_as;  // the key typed in the dialogue that gives the same result
  };
  const Case cases[] = {
      {"70000\n", "4464"},       // wraps modulo 65536
      {"66770", "1234"},         // wraps, no line end
      {" \t-7  \r\n9\n", "-7"},  // the first line only, blanks around it
      {"1234\r", "1234"},       {"32768\n", "-32768"},
  };
  for (const Case& c : cases) {
    RunResult r = with_key_file(c.key_file);
    EXPECT_EQ(r.status, 0) << r.console;
    RunResult dialogue =
        run_program(TANGLENOTE_PATH, {{"in.txt", "d.out"}, std::string("ab*") + c.same_as + "\nen", dir.path(), {}});
    EXPECT_EQ(r.output, dir.read("d.out")) << c.key_file;
  }
  EXPECT_NE(with_key_file("4464\n").output, key_1234);
  EXPECT_EQ(with_key_file("1234", {"--key-file=k"}).output, key_1234);
}

TEST_F(TanglenoteBatch, KeyFileFailures) {
  struct Case {
    Args args;
    const char* key_file;  // written to k, or nullptr for none
    const char* message;
  };
  const Case cases[] = {
      {{"-k", "missing"}, nullptr, "Cannot open missing!!  Program aborted.\ntanglenote: (No such file or directory)"},
      {{"-k", "k"}, "", "k holds no key number!!  Program aborted."},
      {{"-k", "k"}, "\n1234\n", "k holds no key number!!  Program aborted."},
      {{"--key-file=k"}, "key\n", "k holds no key number!!  Program aborted."},
      // The line holds the number and nothing else.
      {{"-k", "k"}, "1234abc\n", "k holds no key number!!  Program aborted."},
      {{"-k", "k"}, "12.5\n", "k holds no key number!!  Program aborted."},
      {{"-k", "k"}, "1e3\n", "k holds no key number!!  Program aborted."},
      {{"-k", "k"}, "12 34\n", "k holds no key number!!  Program aborted."},
      {{"-k", "k"}, "-\n", "k holds no key number!!  Program aborted."},
      // No more than a short line is read.
      {{"-k", "/dev/zero"}, nullptr, "/dev/zero holds no key number!!  Program aborted."},
      {{"-k", "k"},
       "1234567890123456789012345678901234567890123456789012345678901234567890"
       "1234567890123456789012345678901234567890123456789012345678901234567890"
       "1234567890123456789012345678901234567890123456789012345678901234567890"
       "1234567890123456789012345678901234567890123456789012345678901234567890\n",
       "k holds no key number!!  Program aborted."},
      {{"-k", "."}, nullptr, "Cannot open .!!  Program aborted.\ntanglenote: (Is a directory)"},
  };
  for (const Case& c : cases) {
    fs::remove(dir / "k");
    if (c.key_file) dir.write("k", c.key_file);
    RunResult r = run(c.args + Args{"in.txt", "out"});
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.console, std::string("tanglenote: ") + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir / "out")) << "the output was opened before the key was known";
  }
}

// A key file that is also the input gives its first line as the key and the
// rest as the text, whichever line end the key's line has, through a pipe, a
// redirection or by name.
TEST_F(TanglenoteBatch, AKeyFileThatIsTheInputGivesTheTextAfterTheKeysLine) {
  std::string expected = run({"-k", "key", "in.txt"}).output;
  ASSERT_FALSE(expected.empty());
  const char* scripts[] = {
      "cat both | \"$0\" -k /dev/stdin",
      "cat both | \"$0\" -k /dev/stdin -",
      "\"$0\" -k /dev/stdin < both",
      "\"$0\" -k /dev/stdin /dev/stdin < both",
      "\"$0\" -k both both",
      "\"$0\" -k ./both both < both",
  };
  for (const char* key_line : {"1234\n", "1234\r\n", "1234\r", " 1234 \n"}) {
    dir.write("both", key_line + kText);
    for (const char* script : scripts) {
      RunOptions options{{"-c", script, TANGLENOTE_PATH}, {}, dir.path(), {}};
      options.stdout_is = Stdout::apart;
      options.no_terminal = true;
      RunResult r = run_program("/bin/bash", options);
      EXPECT_EQ(r.status, 0) << script << r.console;
      EXPECT_EQ(r.output, expected) << script << " with " << ::testing::PrintToString(key_line);
    }
  }
}

// The key file is never written over, by name or through standard output.
TEST_F(TanglenoteBatch, NoOutputIsTheKeyFile) {
  const char* message = "tanglenote: The key file and the output are the same file!!  Program aborted.\n";
  const char* scripts[] = {
      "\"$0\" -k key in.txt key",    "\"$0\" --key-file=./key in.txt key", "\"$0\" -k key -p -P nosuch in.txt key",
      "\"$0\" -k key in.txt >> key", "\"$0\" -d -k key in.txt 1<> key",
  };
  for (const char* script : scripts) {
    RunOptions options{{"-c", script, TANGLENOTE_PATH}, {}, dir.path(), dir.printer_path()};
    options.no_terminal = true;
    RunResult r = run_program("/bin/bash", options);
    EXPECT_EQ(r.status, 1) << script;
    EXPECT_EQ(r.console, message) << script;
    EXPECT_EQ(dir.read("key"), "1234\n") << script;
  }
}

TEST_F(TanglenoteBatch, DecodingGivesTheTextBackAsUnixText) {
  RunResult encoded = run({"-k", "key", "-e", "in.txt", "in.enc"});
  ASSERT_EQ(encoded.status, 0) << encoded.console;
  RunResult decoded = run({"--decode", "-u", "--key-file", "key"}, dir.read("in.enc"));
  EXPECT_EQ(decoded.status, 0) << decoded.console;
  EXPECT_EQ(decoded.output, unix_text(kText));
  RunResult dialogue = run_program(TANGLENOTE_PATH, {{"in.enc", "d.txt"}, "ab*1234\ndn", dir.path(), {}});
  EXPECT_EQ(dialogue.status, 0);
  EXPECT_EQ(run({"-dk", "key", "in.enc"}).output, dir.read("d.txt"));
}

TEST_F(TanglenoteBatch, WithoutAKeyFileTheKeyIsAskedOnlyOnATerminal) {
  RunResult r = run({"-e", "in.txt", "out"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.console, "tanglenote: No terminal to ask for the key number: give it with --key-file.\n");
  EXPECT_FALSE(fs::exists(dir / "out"));
}

// ---- tangleword: the seed and the answer key ------------------------------

// The rows of an answer key by their labels, each row's 26 letters.
std::map<std::string, std::vector<std::string>> key_rows(const std::string& key) {
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream lines(key);
  for (std::string line; std::getline(lines, line);) {
    size_t colon = line.find(':');
    if (colon == std::string::npos || line.size() != colon + 1 + 2 * 26) continue;
    std::string letters;
    for (size_t i = colon + 1; i < line.size(); i += 2) letters += line[i + 1];
    rows[line.substr(0, colon)].push_back(letters);
  }
  return rows;
}

class TanglewordBatch : public BatchRuns {
 protected:
  TanglewordBatch() : BatchRuns(kTangleword) {}
};

TEST_F(TanglewordBatch, TheAnswerKeyMapsEveryLetterOfThePuzzleBack) {
  const std::string pangram = "The quick brown fox jumps over the lazy dog\r\n";
  dir.write("pangram.txt", pangram);
  RunResult r = run({"-s", "1234", "-a", "answers.txt", "-u", "pangram.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  std::string key = dir.read("answers.txt");
  EXPECT_EQ(key.rfind("Answer key of the cryptogram made with seed 1234\n", 0), 0u) << key;
  auto rows = key_rows(key);
  ASSERT_EQ(rows["Plain text"].size(), 2u) << key;
  ASSERT_EQ(rows["Cryptogram"].size(), 2u) << key;
  const std::string& plain = rows["Plain text"][0];
  const std::string& cipher = rows["Cryptogram"][0];
  const std::string& sorted_cipher = rows["Cryptogram"][1];
  const std::string& stands_for = rows["Plain text"][1];
  EXPECT_EQ(plain, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(sorted_cipher, plain);

  // Every letter of the puzzle, looked up by its cipher letter, gives the text's.
  std::string puzzle = r.output;
  ASSERT_EQ(puzzle.size(), pangram.size());  // CR LF became LF LF
  for (size_t i = 0; i + 2 < pangram.size(); ++i) {
    char text_letter = static_cast<char>(std::toupper(static_cast<unsigned char>(pangram[i])));
    if (text_letter < 'A' || text_letter > 'Z') {
      EXPECT_EQ(puzzle[i], pangram[i]);
      continue;
    }
    ASSERT_GE(puzzle[i], 'A');
    ASSERT_LE(puzzle[i], 'Z');
    EXPECT_EQ(stands_for[static_cast<size_t>(puzzle[i] - 'A')], text_letter) << i;
    EXPECT_EQ(cipher[static_cast<size_t>(text_letter - 'A')], puzzle[i]) << i;
  }
  // The key goes nowhere but its file, and never over the text.
  EXPECT_EQ(puzzle.find("Answer"), std::string::npos);
  r = run({"-s", "1", "-a", "in.txt", "in.txt", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, "tangleword: The answer key and the input are the same file!!  Program aborted.\n");
  EXPECT_EQ(dir.read("in.txt"), kText);
  r = run({"-s", "1", "--answer-key=./out", "in.txt", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, "tangleword: The answer key and the output are the same file!!  Program aborted.\n");
  // An output made for the run is gone with it.
  r = run({"-s", "1", "--answer-key=./new.out", "in.txt", "new.out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(dir / "new.out"));
}

// An answer key that names standard output is written where it stands, as
// the result would be: the redirected file keeps what it held.
TEST_F(TanglewordBatch, AnAnswerKeyOnStandardOutputIsNeverEmptied) {
  RunOptions options{
      {"-c", "{ echo hdr; \"$0\" -s 1234 -a /dev/stdout in.txt out; } > f", TANGLEWORD_PATH}, {}, dir.path(), {}};
  options.no_terminal = true;
  RunResult r = run_program("/bin/bash", options);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("f").rfind("hdr\nAnswer key of the cryptogram made with seed 1234\n", 0), 0u) << dir.read("f");
  EXPECT_EQ(dir.read("out"), run({"-s", "1234", "in.txt"}).output);
}

TEST_F(TanglewordBatch, WithoutASeedTheClockSeedsAndTheSeedIsShown) {
  RunResult r = run({"-a", "answers.txt", "in.txt"});
  ASSERT_EQ(r.status, 0) << r.console;
  std::string seed = told_seed(r.console);
  ASSERT_FALSE(seed.empty()) << r.console;
  EXPECT_EQ(r.console, "tangleword: The seed is " + seed + ": --seed=" + seed + " makes this puzzle again.\n");
  EXPECT_EQ(dir.read("answers.txt").rfind("Answer key of the cryptogram made with seed " + seed + "\n", 0), 0u);
  RunResult again = run({"--seed=" + seed, "in.txt"});
  EXPECT_EQ(again.output, r.output);
  EXPECT_EQ(again.console, "");
}

TEST_F(TanglewordBatch, TheSeedIsAWholeNumber) {
  for (const char* seed : {"abc", "12x", "", "1e3"}) {
    RunResult r = run({"-s", seed, "in.txt", "out"});
    EXPECT_EQ(r.status, 2) << seed;
    EXPECT_EQ(r.console, std::string("tangleword: invalid seed '") + seed +
                             "': a whole number is needed\nTry 'tangleword --help'.\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
  // Wrapping as the 'R' entry does.
  EXPECT_EQ(run({"-s", "66770", "in.txt"}).output, run({"-s", "1234", "in.txt"}).output);
  EXPECT_EQ(run({"-s", "-1", "in.txt"}).output, run({"-s", "65535", "in.txt"}).output);
}

}  // namespace
