// What both programs share: settling, failures, the printer, the end of keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "../fuzz/text_model.hpp"
#include "cryptogram.hpp"
#include "encoder.hpp"
#include "run_program.hpp"

namespace {

struct Flavour {
  const char* name;
  const char* path;
  const char* start;  // keys up to the first settling question, seed 1234 included
  // What the program's file output holds for an input file, before its Ctrl-Z.
  std::string (*expected)(const std::string& text);
};

// The rules of each program's output, over the line reader's model.
std::string expected_tanglenote(const std::string& text) {
  RandomGenerator rng;
  rng.seed_random(1234);
  EncoderTables tables;
  build_encoder_tables(rng, tables);
  std::string out;
  for (const ModelLine& m : model_text(text).lines) {
    std::string stored = m.line + "\n";
    for (size_t p = 0; p < stored.size(); ++p) {
      unsigned char c = static_cast<unsigned char>(stored[p]);
      if (c < 32 || c > 126) continue;
      out += static_cast<char>((p % 2 ? tables.odd_encode : tables.even_encode)[c - 31] + 31);
    }
    out += "\r\n";
  }
  return out;
}

std::string expected_tangleword(const std::string& text) {
  RandomGenerator rng;
  rng.seed_random(1234);
  LetterMap map{};
  build_letter_map(rng, map);
  std::string out;
  for (const ModelLine& m : model_text(text).lines)
    for (char c : m.line + "\n\n") {
      unsigned char b = static_cast<unsigned char>(c);
      if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
      out += b >= 'A' && b <= 'Z' ? static_cast<char>(map[b - 64] + 64) : c;
    }
  return out;
}

void PrintTo(const Flavour& f, std::ostream* os) { *os << f.name; }

class SharedFlow : public ::testing::TestWithParam<Flavour> {
 protected:
  RunResult run(std::vector<std::string> args, const std::string& keys, const std::string& path = {},
                std::optional<size_t> file_size_limit = {}) {
    return run_program(GetParam().path,
                       {std::move(args), GetParam().start + keys, dir.path(), path, file_size_limit});
  }
  TempDir dir;
};

std::string long_text(int lines = 20000) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "A line of text that goes on for a while.\r\n";
  return text;
}

TEST_P(SharedFlow, OpenFailuresLeaveWhatTheyShould) {
  dir.write("in.txt", "text\r\n");
  RunResult r = run({"in.txt", "no/such/dir/out"}, "n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"\nCan't open no/such/dir/out!!  Program aborted.\n"}));

  dir.write("out.txt", "old content");
  r = run({"in.txt", "out.txt"}, "y", dir.path().string() + "/empty-bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"(Y or N) y\nPrinter is not ready!!  Program aborted.\n"}));
  EXPECT_EQ(dir.read("out.txt"), "");

  dir.write("out.txt", "old content");
  r = run({"missing.txt", "out.txt"}, "n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"(Y or N) n\nCannot open missing.txt!!  Program aborted.\n"}));
  EXPECT_EQ(dir.read("out.txt"), "");

  std::filesystem::create_directory(dir / "folder");
  r = run({"folder", "out.txt"}, "n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Cannot open folder!!  Program aborted.\n"}));
}

TEST_P(SharedFlow, FullDeviceFailsForShortAndLongText) {
  for (const std::string& text : {std::string("short\r\n"), long_text()}) {
    dir.write("in.txt", text);
    RunResult r = run({"in.txt", "/dev/full"}, "n");
    EXPECT_EQ(r.status, 1) << text.size();
    EXPECT_TRUE(appear_in_order(r.console, {"Cannot write to /dev/full!!  Program aborted.\n"}));
  }
}

TEST_P(SharedFlow, FailingPrinterIsAFailedWriteAndTheFileKeepsItsBytes) {
  dir.write("in.txt", long_text());
  // A spooler that takes nothing and goes: the writes into it fail.
  RunResult r = run({"in.txt", "out.txt"}, "y", dir.printer_path("exit 0"));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Cannot write to printer!!  Program aborted.\n"}));
  std::string file = dir.read("out.txt");
  EXPECT_FALSE(file.empty());
  EXPECT_NE(file.back(), '\x1a');

  // A spooler that reads everything but reports failure.
  dir.write("in.txt", "abc\r\n");
  r = run({"in.txt", "out.txt"}, "y", dir.printer_path("cat > /dev/null; exit 3"));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Cannot write to printer!!  Program aborted.\n"}));
}

TEST_P(SharedFlow, PrinterAloneWhenNoFileIsWanted) {
  dir.write("in.txt", "to paper\r\n");
  RunResult r = run({"in.txt"}, "n", dir.printer_path());
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.console.find("also? (Y or N)"), std::string::npos);
  std::string printed = dir.read("printed");
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed.back(), '\f');
  EXPECT_EQ(printed.find('\x1a'), std::string::npos);
}

TEST_P(SharedFlow, SameFileIsRefusedBeforeItIsEmptied) {
  dir.write("in.txt", "precious\r\n");
  std::filesystem::create_symlink("in.txt", dir / "link.txt");
  for (const char* output : {"in.txt", "link.txt", "./in.txt"}) {
    RunResult r = run({"in.txt", output}, "n");
    EXPECT_EQ(r.status, 1) << output;
    EXPECT_TRUE(appear_in_order(r.console, {"Input and output are the same file!!  Program aborted.\n"}));
    EXPECT_EQ(dir.read("in.txt"), "precious\r\n") << output;
  }
  // Named one after the other: refused as soon as the input is opened.
  RunResult r = run({}, "y" "in.txt\n" "n" "f" "link.txt\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Input and output are the same file!!  Program aborted.\n"}));
}

TEST_P(SharedFlow, EndOfKeysDuringAWaitAborts) {
  std::string opening = GetParam().start;
  for (size_t keys : {0, 1, 2}) {
    RunResult r = run_program(GetParam().path, {{"in.txt", "out.txt"}, opening.substr(0, keys), dir.path(), {}});
    EXPECT_EQ(r.status, 1) << keys;
    EXPECT_TRUE(appear_in_order(r.console, {"Keyboard input ended!!  Program aborted.\n"})) << keys;
  }
}

// Each output, after the other one failed, against what a healthy run gives it.
enum class Kept {
  nothing,    // never received a byte
  prefix,     // the start of it, cut short: no end marker
  all_lines,  // every line, but not the end marker
  whole,      // all of it
};

::testing::AssertionResult kept_as(const std::string& got, const std::string& healthy, Kept kept) {
  bool ok = false;
  switch (kept) {
    case Kept::nothing: ok = got.empty(); break;
    case Kept::prefix:
      ok = !got.empty() && got.size() < healthy.size() - 1 && healthy.compare(0, got.size(), got) == 0;
      break;
    case Kept::all_lines: ok = got == healthy.substr(0, healthy.size() - 1); break;
    case Kept::whole: ok = got == healthy; break;
  }
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got.size() << " bytes kept of " << healthy.size();
}

TEST_P(SharedFlow, WriteFailuresAtEveryPointKeepWhatTheOtherOutputReceived) {
  // A stand-in printer that the file size limit does not reach.
  const std::string unlimited = "ulimit -S -f unlimited; ";
  struct Case {
    const char* what;
    int lines;                           // of the input text
    std::optional<size_t> file_limit;    // bytes the output file may hold
    std::string printer;                 // the stand-in lpr's script
    const char* failing;                 // the name in the message
    Kept file, printed;
    std::optional<size_t> printer_takes = {};  // bytes the stand-in printer keeps
  };
  const Case cases[] = {
      {"file fails on its first byte", 20000, 0, unlimited + "cat > printed", "out.txt",
       Kept::nothing, Kept::prefix},
      {"file fails in the middle", 20000, 100000, unlimited + "cat > printed", "out.txt",
       Kept::prefix, Kept::prefix},
      {"file fails only when closed", 3, 10, unlimited + "cat > printed", "out.txt", Kept::prefix,
       Kept::all_lines},
      {"printer gone from the start", 20000, {}, "exit 0", "printer", Kept::prefix, Kept::nothing},
      {"printer fails in the middle", 20000, {}, "head -c 100000 > printed", "printer",
       Kept::prefix, Kept::prefix, 100000},
      {"printer fails only when closed", 3, {}, "cat > printed; exit 3", "printer", Kept::whole,
       Kept::whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("in.txt", long_text(c.lines));
    RunResult healthy = run({"in.txt", "out.txt"}, "y", dir.printer_path("cat > printed"));
    ASSERT_EQ(healthy.status, 0);
    const std::string healthy_file = dir.read("out.txt"), healthy_printed = dir.read("printed");
    std::filesystem::remove(dir / "printed");

    RunResult r = run({"in.txt", "out.txt"}, "y", dir.printer_path(c.printer), c.file_limit);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(appear_in_order(
        r.console, {"\nCannot write to " + std::string(c.failing) + "!!  Program aborted.\n"}));
    std::string file = dir.read("out.txt");
    EXPECT_TRUE(kept_as(file, healthy_file, c.file)) << "file";
    if (c.file_limit) {
      EXPECT_EQ(file.size(), *c.file_limit);
    }
    std::string printed = dir.read("printed");
    EXPECT_TRUE(kept_as(printed, healthy_printed, c.printed)) << "printed";
    if (c.printer_takes) {
      EXPECT_EQ(printed.size(), *c.printer_takes);
    }
  }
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
  EXPECT_TRUE(dir.read(name) == GetParam().expected(text) + "\x1a");
}

TEST_P(SharedFlow, ScriptedNamesAreTakenAsTheyAre) {
  // Only a person at a terminal means the home directory by "~/".
  std::filesystem::create_directory(dir / "~");
  dir.write("~/in.txt", "text\r\n");
  RunResult r = run({}, "yout.txt\nnf~/in.txt\n");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(dir.read("out.txt"), GetParam().expected("text\r\n") + "\x1a");
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SharedFlow,
                         ::testing::Values(Flavour{"tanglenote", TANGLENOTE_PATH, "ab*1234\ne",
                                                   expected_tanglenote},
                                           Flavour{"tangleword", TANGLEWORD_PATH, "ab*R1234\n",
                                                   expected_tangleword}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
