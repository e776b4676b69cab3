// What both programs share: settling, failures, the printer, the end of keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "run_program.hpp"

namespace {

struct Flavour {
  const char* name;
  const char* path;
  const char* start;  // keys up to the first settling question
};

void PrintTo(const Flavour& f, std::ostream* os) { *os << f.name; }

class SharedFlow : public ::testing::TestWithParam<Flavour> {
 protected:
  RunResult run(std::vector<std::string> args, const std::string& keys, const std::string& path = {}) {
    return run_program(GetParam().path, {std::move(args), GetParam().start + keys, dir.path(), path});
  }
  TempDir dir;
};

std::string long_text() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "A line of text that goes on for a while.\r\n";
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

INSTANTIATE_TEST_SUITE_P(BothPrograms, SharedFlow,
                         ::testing::Values(Flavour{"tanglenote", TANGLENOTE_PATH, "ab*1234\ne"},
                                           Flavour{"tangleword", TANGLEWORD_PATH, "ab*x"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
