// What both programs share: settling, failures, the printer, the end of keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/code/tables.hpp"
#include "core/puzzle/letter_map.hpp"
#include "run_program.hpp"
#include "tests/oracles/plain_code.hpp"
#include "tests/oracles/text_model.hpp"

namespace {

struct Flavour {
  const char* name;
  const char* path;
  const char* start;  // keys up to the first settling question, seed 1234 included
  // What the program's file output holds for an input file, before its Ctrl-Z.
  std::string (*expected)(const std::string& text);
};

// Each program's output for an input file, over the line reader's model.
std::string expected_tanglenote(const std::string& text) {
  RandomGenerator rng;
  rng.seed_random(1234);
  EncoderTables tables;
  build_encoder_tables(rng, tables);
  std::string out;
  for (const ModelLine& m : model_text(text).lines) out += plain_tanglenote(tables, false, m.line + "\n");
  return out;
}

std::string expected_tangleword(const std::string& text) {
  RandomGenerator rng;
  rng.seed_random(1234);
  LetterMap map{};
  build_letter_map(rng, map);
  std::string out;
  for (const ModelLine& m : model_text(text).lines) out += plain_tangleword(map, m.line + "\n\n");
  return out;
}

void PrintTo(const Flavour& f, std::ostream* os) { *os << f.name; }

class SharedFlow : public ::testing::TestWithParam<Flavour> {
 protected:
  RunResult run(std::vector<std::string> args, const std::string& keys, const std::string& path = {},
                std::optional<size_t> file_size_limit = {}, std::vector<std::string> env = {}) {
    return run_program(GetParam().path,
                       {std::move(args), GetParam().start + keys, dir.path(), path, file_size_limit, std::move(env)});
  }
  TempDir dir;
};

std::string long_text(int lines = 20000) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "A line of text that goes on for a while.\r\n";
  return text;
}

TEST_P(SharedFlow, OpenFailuresLeaveTheOutputAsItWas) {
  dir.write("in.txt", "text\r\n");
  RunResult r = run({"in.txt", "no/such/dir/out"}, "n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"\nCan't open no/such/dir/out!!  Program aborted.\n"
                                          "(No such file or directory)\n"}));

  dir.write("out.txt", "old content");
  r = run({"in.txt", "out.txt"}, "y", dir.path().string() + "/empty-bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"(Y or N) y\nPrinter is not ready!!  Program aborted.\n"
                                          "(lpr, lp: No such file or directory)\n"}));
  EXPECT_EQ(dir.read("out.txt"), "old content");

  // The printer chosen, then the input fails: the output is untouched and no job is sent.
  r = run({"missing.txt", "out.txt"}, "y", dir.printer_path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"(Y or N) y\nCannot open missing.txt!!  Program aborted.\n"
                                          "(No such file or directory)\n"}));
  EXPECT_EQ(r.console.find("holds only"), std::string::npos);
  EXPECT_EQ(dir.read("out.txt"), "old content");
  EXPECT_FALSE(std::filesystem::exists(dir / "printed"));

  // A file the run created is removed; one that was there stays, empty.
  r = run({"missing.txt", "new.txt"}, "n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
  dir.write("empty.txt", "");
  r = run({"missing.txt", "empty.txt"}, "n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(dir.read("empty.txt"), "");

  std::filesystem::create_directory(dir / "folder");
  r = run({"folder", "out.txt"}, "n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Cannot open folder!!  Program aborted.\n(Is a directory)\n"}));
  EXPECT_EQ(dir.read("out.txt"), "old content");

  // The spool file cannot be made: the printer is not ready.
  r = run({"in.txt", "out.txt"}, "y", dir.printer_path(), {}, {"TMPDIR=" + (dir / "none").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Printer is not ready!!  Program aborted.\n(" + (dir / "none").string() +
                                          ": No such file or directory)\n"}));
  EXPECT_EQ(dir.read("out.txt"), "old content");
}

TEST_P(SharedFlow, FailuresMidTextSayWhyAndWhatIsLeft) {
  dir.write("in.txt", "short\r\n");
  RunResult r = run({"in.txt", "/dev/full"}, "n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Cannot write to /dev/full!!  Program aborted.\n"
                                          "(No space left on device)\n"
                                          "/dev/full holds only the text before the failure.\n"}));
  dir.write("in.txt", long_text());
  r = run({"in.txt", "/dev/full"}, "n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Cannot write to /dev/full!!  Program aborted.\n"}));

  // Reading the program's own memory from its start fails.
  dir.write("out.txt", "old content");
  r = run({"/proc/self/mem", "out.txt"}, "n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Cannot read /proc/self/mem!!  Program aborted.\n"
                                          "(Input/output error)\n"
                                          "out.txt holds only the text before the failure.\n"}));
  EXPECT_EQ(dir.read("out.txt"), "");
}

TEST_P(SharedFlow, FailingSpoolerLeavesTheFileWholeAndSaysWhy) {
  dir.write("in.txt", long_text());
  RunResult healthy = run({"in.txt", "out.txt"}, "n");
  ASSERT_EQ(healthy.status, 0);
  const std::string whole = dir.read("out.txt");

  struct Case {
    const char* script;
    const char* complaint;  // shown after the message
  };
  for (Case c : {Case{"cat > /dev/null; echo 'lpr: no such queue' >&2; exit 1", "lpr: no such queue"},
                 Case{"exit 3", "(lpr ended with status 3)"}, Case{"kill -9 $$", "(lpr: Killed)"}}) {
    SCOPED_TRACE(c.script);
    RunResult r = run({"in.txt", "out.txt"}, "y", dir.printer_path(c.script));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(appear_in_order(r.console,
                                {"\nCannot write to printer!!  Program aborted.\n" + std::string(c.complaint) + "\n"}));
    EXPECT_EQ(r.console.find("holds only"), std::string::npos);
    EXPECT_TRUE(dir.read("out.txt") == whole);
  }
}

TEST_P(SharedFlow, PrinterAloneWhenNoFileIsWanted) {
  dir.write("in.txt", "to paper\r\n");
  std::filesystem::create_directory(dir / "spool");
  // The stand-in also lists the spool folder: the job's file is already unlinked.
  RunResult r = run({"in.txt"}, "n", dir.printer_path("ls -A \"$TMPDIR\" > listing; cat > printed"), {},
                    {"TMPDIR=" + (dir / "spool").string()});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.console.find("also? (Y or N)"), std::string::npos);
  EXPECT_EQ(dir.read("printed"), GetParam().expected("to paper\r\n") + "\f");
  EXPECT_TRUE(std::filesystem::exists(dir / "listing"));
  EXPECT_EQ(dir.read("listing"), "");

  // No line, no job: not even a blank page.
  dir.write("in.txt", "gone\b\b\b\b");
  std::filesystem::remove(dir / "printed");
  r = run({"in.txt"}, "n", dir.printer_path());
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_FALSE(std::filesystem::exists(dir / "printed"));
}

TEST_P(SharedFlow, LpWhenThereIsNoLpr) {
  dir.write("in.txt", "by lp\r\n");
  std::string path = dir.printer_path("PATH=/usr/bin:/bin; cat >> \"$(dirname \"$0\")/../printed\"", "lp");
  RunResult r = run({"in.txt"}, "n", path.substr(0, path.find(':')));  // nothing but lp on PATH
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("printed"), GetParam().expected("by lp\r\n") + "\f");
}

TEST_P(SharedFlow, SameFileIsRefusedAndKeptIntact) {
  dir.write("in.txt", "precious\r\n");
  std::filesystem::create_symlink("in.txt", dir / "link.txt");
  for (const char* output : {"in.txt", "link.txt", "./in.txt"}) {
    RunResult r = run({"in.txt", output}, "n");
    EXPECT_EQ(r.status, 1) << output;
    EXPECT_TRUE(appear_in_order(r.console, {"Input and output are the same file!!  Program aborted.\n"}));
    EXPECT_EQ(dir.read("in.txt"), "precious\r\n") << output;
  }
  // Both names typed, the output first: refused as soon as the input is opened.
  for (std::string output : {"in.txt", "link.txt"}) {
    RunResult r = run({}, "y" + output + "\nnfin.txt\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(appear_in_order(r.console, {"Input and output are the same file!!  Program aborted.\n"}));
    EXPECT_EQ(dir.read("in.txt"), "precious\r\n") << output;
  }
}

// The keys come from standard input: an input file that is that same stream
// would read the keys as text.
TEST_P(SharedFlow, InputFileThatIsTheKeysIsRefused) {
  dir.write("out.txt", "old content");
  RunResult r = run({"/dev/stdin", "out.txt"},
                    "n"
                    "text\r\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"The input file is the keyboard input!!  Program aborted.\n"}));
  EXPECT_EQ(dir.read("out.txt"), "old content");

  // A file redirected as standard input, named again as the input.
  dir.write("keys.txt", GetParam().start + std::string("n") + "text\r\n");
  r = run_program("/bin/sh", {{"-c", "exec \"$0\" keys.txt out.txt < keys.txt", GetParam().path}, "", dir.path(), {}});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"The input file is the keyboard input!!  Program aborted.\n"}));
  EXPECT_EQ(dir.read("out.txt"), "old content");
}

// Started with a standard stream closed, no file the program opens takes its place.
TEST_P(SharedFlow, ClosedStandardStreamsGetNothingOfTheFiles) {
  const std::string text = "Some text.\r\nAnd more.\r\n";
  dir.write("in.txt", text);
  for (const char* closing : {">&-", "2>&-", ">&- 2>&-"}) {
    SCOPED_TRACE(closing);
    std::filesystem::remove(dir / "out.txt");
    RunResult r = run_program("/bin/sh", {{"-c", "exec \"$0\" in.txt out.txt " + std::string(closing), GetParam().path},
                                          GetParam().start + std::string("n"),
                                          dir.path(),
                                          {}});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_TRUE(dir.read("out.txt") == GetParam().expected(text) + "\x1a");
  }
  // No keys can come: the run ends at the first screen, before anything is opened.
  RunResult r = run_program("/bin/sh", {{"-c", "exec \"$0\" in.txt new.txt <&-", GetParam().path}, "", dir.path(), {}});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Keyboard input ended!!  Program aborted.\n"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
  EXPECT_EQ(dir.read("in.txt"), text);
}

TEST_P(SharedFlow, EndOfKeysDuringAWaitAborts) {
  std::string opening = GetParam().start;
  for (size_t keys : {0, 1, 2}) {
    RunResult r = run_program(GetParam().path, {{"in.txt", "out.txt"}, opening.substr(0, keys), dir.path(), {}});
    EXPECT_EQ(r.status, 1) << keys;
    EXPECT_TRUE(appear_in_order(r.console, {"Keyboard input ended!!  Program aborted.\n"})) << keys;
  }
}

// Keys that run out at a question or a name prompt end the run there; nothing
// is printed and an existing output keeps its content.
TEST_P(SharedFlow, EndOfKeysAtEveryQuestionAborts) {
  dir.write("in.txt", "text\r\n");
  struct Case {
    std::vector<std::string> args;
    const char* keys;
    const char* last_prompt;  // where the keys ran out
  };
  const Case cases[] = {
      {{}, "", "in a file? (Y or N) "},
      {{}, "y", "to receive the "},
      {{}, "yout.txt\n", "also? (Y or N) "},
      {{}, "yout.txt\ny", "or the keyboard (K)? "},
      {{}, "n", "or the keyboard (K)? "},
      {{}, "yout.txt\nyf", "of the input file.\n"},
      {{"in.txt", "out.txt"}, "", "also? (Y or N) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    dir.write("out.txt", "old content");
    RunResult r = run(c.args, c.keys, dir.printer_path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(appear_in_order(r.console, {c.last_prompt, "Keyboard input ended!!  Program aborted.\n"}));
    EXPECT_EQ(r.console.find("Keyboard input ended"), r.console.rfind("Keyboard input ended"));
    EXPECT_EQ(dir.read("out.txt"), "old content");
    EXPECT_FALSE(std::filesystem::exists(dir / "printed"));
  }
}

// A Ctrl-Z typed at a question is a key like any other: the other choice.
TEST_P(SharedFlow, TypedCtrlZAtAQuestionIsTheOtherChoice) {
  RunResult r = run({},
                    "\x1a"
                    "\x1a"
                    "typed\r"
                    "\x1a",
                    dir.printer_path());
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("printed"), GetParam().expected("typed\r") + "\f");
}

// A failing output file stops the run where it fails; the printer's job,
// cut short with it, is never sent.
TEST_P(SharedFlow, WriteFailuresKeepTheStartAndPrintNothing) {
  struct Case {
    const char* what;
    int lines;          // of the input text
    size_t file_limit;  // bytes the program's files may hold
  };
  for (Case c : {Case{"on the first byte", 20000, 0}, Case{"in the middle", 20000, 100000},
                 Case{"after blocks written whole", 150000, 3333333}, Case{"only when closed", 3, 10}}) {
    SCOPED_TRACE(c.what);
    dir.write("in.txt", long_text(c.lines));
    RunResult healthy = run({"in.txt", "out.txt"}, "n");
    ASSERT_EQ(healthy.status, 0);
    const std::string whole = dir.read("out.txt");

    RunResult r = run({"in.txt", "out.txt"}, "y", dir.printer_path(), c.file_limit);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(appear_in_order(r.console, {"\nCannot write to out.txt!!  Program aborted.\n"
                                            "(File too large)\n"
                                            "out.txt holds only the text before the failure.\n"}));
    std::string file = dir.read("out.txt");
    EXPECT_EQ(file.size(), c.file_limit);
    EXPECT_TRUE(file.size() < whole.size() && whole.compare(0, file.size(), file) == 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "printed"));
  }

  // The printer alone: its spool file fails, and nothing reaches the spooler.
  dir.write("in.txt", long_text());
  RunResult r = run({"in.txt"}, "n", dir.printer_path(), 100000);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"\nCannot write to printer!!  Program aborted.\n(File too large)\n"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "printed"));
}

// Input files of every shape run to a normal end with exactly the output the
// line reader's rules and the program's translation define.
TEST_P(SharedFlow, InputFilesOfAnyShape) {
  std::string every_byte;  // all 256 values, Ctrl-Z last as it ends the text
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b)
      if (b != 26) every_byte += static_cast<char>(round == 1 ? 255 - b : b);
  every_byte += "\r\x1a";
  std::string random_bytes(1 << 20, '\0');
  std::mt19937 gen(2024);
  for (char& c : random_bytes) {
    c = static_cast<char>(gen() & 0xFF);
    if (c == 26) c = 27;  // a Ctrl-Z would end it within a few hundred bytes
  }
  std::string lf_only;  // megabytes with LF line ends: one line for this reader
  for (int i = 0; i < 30000; ++i) lf_only += "LF ends this line for some other program.......\n";
  std::string long_line;
  for (int i = 0; i < 100000; ++i) long_line += static_cast<char>(32 + (i * 7) % 95);
  struct Shape {
    const char* what;
    std::string text;
  };
  const Shape shapes[] = {
      {"every byte value", every_byte},
      {"NUL bytes", std::string(1000, '\0') + "\r" + std::string("a\0b\r\n", 5)},
      {"lone CRs", "\r\r\ra\rb\r\r"},
      {"LF-only lines of megabytes", lf_only + "\r" + lf_only},
      {"backspaces at the start", "\b\b\bab\r\b\rx\b\b\by\r\n"},
      {"Ctrl-Z in the middle", "one\r\ntw\x1ao\r\nthree\r\n"},
      {"no line end at all", "nothing here ends a line"},
      {"empty file", ""},
      {"random binary", random_bytes},
      {"a line of 100000 characters", long_line + "\r\n" + long_line},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    dir.write("in.txt", shape.text);
    RunResult r = run({"in.txt", "out.txt"}, "n");
    EXPECT_EQ(r.status, 0) << r.console.substr(r.console.size() - std::min<size_t>(r.console.size(), 300));
    std::string out = dir.read("out.txt");
    std::string expected = GetParam().expected(shape.text) + "\x1a";
    EXPECT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected);
  }
}

// Line ends, blank lines, backspaces and the last line, against outputs and
// echoes worked out by hand from the rules. The codes are those of the fixed
// vectors of key 1234 and seed 1234 (golden_test.cpp): tanglenote writes a
// and c at an even place as % and o, b and d at an odd one as k and @;
// tangleword writes a, b, c, d as O, D, V, E.
TEST_P(SharedFlow, LineEndsBlankLinesAndTheLastLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string tanglenote, tangleword;  // the output file
    std::string console;                 // what follows the last answer
  };
  const std::string note = "%k\r\no@\r\n\x1a", word = "OD\r\n\nVE\r\n\n\x1a";
  const std::string shown = "ab\r\ncd\r\n";
  const Case cases[] = {
      {"LF", "ab\ncd\n", note, word, shown},
      {"CR", "ab\rcd\r", note, word, shown},
      {"CR LF", "ab\r\ncd\r\n", note, word, shown},
      {"no line end after the last line", "ab\r\ncd", note, word, shown},
      {"no line end after LF lines", "ab\ncd", note, word, shown},
      {"backspaces", "ax\bb\nc\b\bcd\n", note, word, "axb\r\nccd\r\n"},
      {"a backspace at a line's start", "ab\n\bcd\n", note, word, shown},
      {"a backspace between CR and LF", "ab\r\b\ncd", "%k\r\n\r\no@\r\n\x1a", "OD\r\n\n\r\n\nVE\r\n\n\x1a",
       "ab\r\n\r\ncd\r\n"},
      {"mixed, blank lines", "ab\n\r\n\rcx\bd", "%k\r\n\r\n\r\no@\r\n\x1a", "OD\r\n\n\r\n\n\r\n\nVE\r\n\n\x1a",
       "ab\r\n\r\n\r\ncxd\r\n"},
      {"blank lines of every kind", "\n\r\n\r\r\n\n", "\r\n\r\n\r\n\r\n\r\n\x1a", "\r\n\n\r\n\n\r\n\n\r\n\n\r\n\n\x1a",
       "\r\n\r\n\r\n\r\n\r\n"},
      {"a last line erased", "ab\ncd\b\b", "%k\r\n\x1a", "OD\r\n\n\x1a", "ab\r\ncd\n"},
      {"Ctrl-Z cuts a line, which is kept", "ab\ncd\x1a\nxy\n", note, word,
       shown + "Note: the text of in.txt ended at a Ctrl-Z byte; what follows it was not read.\n"},
      {"Ctrl-Z last", "ab\ncd\x1a", note, word, shown},
      {"only Ctrl-Z", "\x1a", "\x1a", "\x1a", ""},
      {"empty", "", "\x1a", "\x1a", ""},
  };
  const bool is_note = std::string(GetParam().name) == "tanglenote";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("in.txt", c.text);
    RunResult r = run({"in.txt", "out.txt"}, "n");
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(dir.read("out.txt"), is_note ? c.tanglenote : c.tangleword);
    const std::string answer = "(Y or N) n\n";
    size_t at = r.console.rfind(answer);
    ASSERT_NE(at, std::string::npos) << r.console;
    EXPECT_EQ(r.console.substr(at + answer.size()), c.console);
  }
}

// Typed text whose last line is cut by Ctrl-Z or by the end of the keys: kept
// when anything of it is left. The codes as in LineEndsBlankLinesAndTheLastLine.
TEST_P(SharedFlow, TypedLineUnfinishedAtTheEnd) {
  const bool is_note = std::string(GetParam().name) == "tanglenote";
  const std::string both = is_note ? "%k\r\no@\r\n\x1a" : "OD\r\n\nVE\r\n\n\x1a";
  const std::string first = is_note ? "%k\r\n\x1a" : "OD\r\n\n\x1a";
  struct Case {
    const char* typed;
    const std::string& file;
  };
  for (const Case& c :
       {Case{"ab\rcd\x1a", both}, Case{"ab\rcd", both}, Case{"ab\rcd\b\b\x1a", first}, Case{"ab\r\x1a", first}}) {
    RunResult r = run({}, std::string("y") + "out.txt\n" + "n" + "k" + c.typed);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(dir.read("out.txt"), c.file) << c.typed;
  }
}

// An input that is a pipe: the text ends at its Ctrl-Z without waiting for
// the pipe's end, and the note tells of bytes after it only when they have
// been read already.
TEST_P(SharedFlow, CtrlZInAPipeNeverWaitsForMore) {
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string cut = "Note: the text of fifo ended at a Ctrl-Z byte; what follows it was not read.\n";
  for (const std::string& held : {std::string("ab\x1a"), std::string("ab\x1amore")}) {
    // Held open for writing: the pipe never ends while the program runs.
    int fd = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, held.data(), held.size()), static_cast<ssize_t>(held.size()));
    RunResult r = run({"fifo", "out.txt"}, "n");
    close(fd);
    EXPECT_EQ(r.status, 0) << r.console;
    const bool more = held.size() > 3;
    EXPECT_EQ(r.console.find(cut) != std::string::npos, more) << r.console;
    EXPECT_TRUE(appear_in_order(r.console, {"(Y or N) n\nab\r\n" + (more ? cut : "")}));
  }
}

// A NUL byte in scripted keys is a key at the notice page, the start page and
// tangleword's seed wait (where, like any key but R, it keeps the idle count,
// 1234 when it was already waiting): the later keys answer their own questions.
TEST_P(SharedFlow, NulKeysAtTheWaitsAreKeys) {
  dir.write("in.txt", "Some text.\r\n");
  const bool is_word = std::string(GetParam().name) == "tangleword";
  std::string keys = std::string("\0\0*", 3) + (is_word ? std::string(1, '\0') : "1234\ne") + "n";
  RunResult r = run_program(GetParam().path, {{"in.txt", "out.txt"}, keys, dir.path(), {}});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("out.txt"), GetParam().expected("Some text.\r\n") + "\x1a");
}

// In the dialogue too, a name in a message or a note shows its control bytes as text.
TEST_P(SharedFlow, NamesInMessagesAndNotesAreShownSafely) {
  RunResult r = run({"in\x1b[2J\x9b.txt", "out.txt"}, "n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Cannot open in^[[2J\\x9b.txt!!  Program aborted.\n"})) << r.console;
  EXPECT_EQ(r.console.find('\x1b'), std::string::npos);

  dir.write("cut\x1b[31m",
            "ab\x1a"
            "more");
  r = run({"cut\x1b[31m", "out.txt"}, "n");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(appear_in_order(r.console, {"Note: the text of cut^[[31m ended at a Ctrl-Z byte"})) << r.console;
  EXPECT_EQ(r.console.find('\x1b'), std::string::npos);
}

// tanglenote counts what it cannot encode (a tab, and the two bytes of a
// UTF-8 letter) after the outputs are closed; tangleword carries every byte.
TEST_P(SharedFlow, NotesOfLeftOutCharacters) {
  const bool is_note = std::string(GetParam().name) == "tanglenote";
  const std::string three = "Note: 3 characters were left out (only printable characters can be encoded).\n";
  const std::string one = "Note: 1 character was left out (only printable characters can be encoded).\n";
  struct Case {
    std::string text, note;
  };
  for (const Case& c : {Case{"caf\xc3\xa9\tau lait\r\n", three}, Case{"a\tb\n", one}, Case{"printable only\n\n", ""}}) {
    dir.write("in.txt", c.text);
    RunResult r = run({"in.txt", "out.txt"}, "n");
    EXPECT_EQ(r.status, 0) << r.console;
    std::string tail = r.console.substr(r.console.rfind("\r\n") + 2);
    EXPECT_EQ(tail, is_note ? c.note : "") << c.text;
  }
}

// A line too long for the memory the program may have ends the run with the
// message; the lines before it are delivered, with no end marker.
TEST_P(SharedFlow, ALineThatCannotBeHeldAborts) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit leaves";
#endif
  dir.write("in.txt", "abc\r\n" + std::string(40u << 20, 'x') + "\r\n");
  RunOptions options;
  options.args = {"in.txt", "out.txt"};
  options.keys = GetParam().start + std::string("n");
  options.cwd = dir.path();
  options.memory_limit = 24u << 20;
  RunResult r = run_program(GetParam().path, options);
  EXPECT_EQ(r.status, 1);
  const std::string end = "x\nOut of memory!!  Program aborted.\nout.txt holds only the text before the failure.\n";
  EXPECT_EQ(r.console.substr(r.console.size() - std::min(r.console.size(), end.size())), end);
  // a b c as key 1234 or seed 1234 write them (see LineEndsBlankLinesAndTheLastLine)
  EXPECT_EQ(dir.read("out.txt"), std::string(GetParam().name) == "tanglenote" ? "%ko\r\n" : "ODV\r\n\n");
}

TEST_P(SharedFlow, LongTypedLinesAndNamesAreKeptWhole) {
  std::string typed;
  for (int i = 0; i < 70000; ++i) typed += static_cast<char>(33 + (i * 11) % 94);
  std::string text = typed + "\r" + "\bshort\b\bt\r" + typed.substr(0, 500) + "\r";
  // A name of several hundred characters, typed; one part of a path holds 255 at most.
  std::string folder(200, 'f'), name = folder + "/" + std::string(250, 'n');
  std::filesystem::create_directory(dir / folder);
  RunResult r = run({}, "y" + name + "\n" + "n" + "k" + text + "cut\x1a");
  EXPECT_EQ(r.status, 0) << r.console.substr(0, 300);
  EXPECT_TRUE(appear_in_order(r.console, {name + "\n"}));
  EXPECT_TRUE(dir.read(name) == GetParam().expected(text + "cut") + "\x1a");
}

TEST_P(SharedFlow, ScriptedNamesAreTakenAsTheyAre) {
  // Only a person at a terminal means the home directory by "~/".
  std::filesystem::create_directory(dir / "~");
  dir.write("~/in.txt", "text\r\n");
  RunResult r = run({}, "yout.txt\nnf~/in.txt\n");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("out.txt"), GetParam().expected("text\r\n") + "\x1a");
}

// A file the run made and never wrote is removed when the run ends before
// its text: keys that end at a question, an input that cannot be opened, a
// signal. Only while its name still leads to it and it is still empty.
TEST_P(SharedFlow, AFileTheRunMadeIsRemovedWhenTheRunEndsBeforeWritingIt) {
  dir.write("in.txt", "text\r\n");
  // "$0" is the program, "$1" the keys up to the question after the output is opened.
  const std::string await = "until [ -e new.out ]; do sleep 0.01; done; ";
  struct Case {
    std::string script;
    const char* status;  // the program's, as the script writes it to "status"
    const char* left;    // what new.out holds, or nullptr when it is gone
  };
  const Case cases[] = {
      {"printf %s \"$1\" | \"$0\" in.txt new.out; echo ${PIPESTATUS[1]} > status", "1", nullptr},
      {"printf %sn \"$1\" | \"$0\" missing.txt new.out; echo ${PIPESTATUS[1]} > status", "1", nullptr},
      {"mkfifo keys; \"$0\" in.txt new.out < keys & exec 3> keys; printf %s \"$1\" >&3; " + await +
           "sleep 0.2; kill -TERM $!; wait $!; echo $? > status",
       "143", nullptr},
      // Another file under its name, or bytes written into it: they stay.
      {"{ printf %s \"$1\"; " + await +
           "mv new.out moved.out; echo other > new.out; } | \"$0\" in.txt new.out;"
           " echo ${PIPESTATUS[1]} > status",
       "1", "other\n"},
      {"{ printf %s \"$1\"; " + await +
           "echo mine >> new.out; } | \"$0\" in.txt new.out;"
           " echo ${PIPESTATUS[1]} > status",
       "1", "mine\n"},
  };
  for (const Case& c : cases) {
    for (const char* name : {"new.out", "moved.out", "keys", "status"}) std::filesystem::remove(dir / name);
    RunOptions options{{"-c", c.script, GetParam().path, GetParam().start}, {}, dir.path(), {}};
    options.no_terminal = true;
    run_program("/bin/bash", options);
    EXPECT_EQ(dir.read("status"), std::string(c.status) + "\n") << c.script;
    if (c.left)
      EXPECT_EQ(dir.read("new.out"), c.left) << c.script;
    else
      EXPECT_FALSE(std::filesystem::exists(dir / "new.out")) << c.script;
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SharedFlow,
                         ::testing::Values(Flavour{"tanglenote", TANGLENOTE_PATH, "ab*1234\ne", expected_tanglenote},
                                           Flavour{"tangleword", TANGLEWORD_PATH, "ab*R1234\n", expected_tangleword}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
