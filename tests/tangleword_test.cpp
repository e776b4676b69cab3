// tangleword driven through scripted keys on a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/puzzle/letter_map.hpp"
#include "run_program.hpp"

namespace {

const std::string kOpening = "ab*";

RunResult tangleword(const TempDir& dir, std::vector<std::string> args, const std::string& keys,
                     const std::string& path = {}) {
  return run_program(TANGLEWORD_PATH, {std::move(args), keys, dir.path(), path});
}

std::string cryptogram_of(const TempDir& dir, const std::string& text, const std::string& keys) {
  dir.write("in.txt", text);
  RunResult r = tangleword(dir, {"in.txt", "out.txt"}, keys);
  EXPECT_EQ(r.status, 0) << r.console;
  return dir.read("out.txt");
}

LetterMap map_for(int16_t seed) {
  RandomGenerator rng;
  rng.seed_random(seed);
  LetterMap map{};
  build_letter_map(rng, map);
  return map;
}

TEST(Tangleword, DialogueAndBanner) {
  TempDir dir;
  dir.write("in.txt", "abc\r\n");
  RunResult r = tangleword(dir, {"in.txt", "out.txt"}, kOpening + "R1234\nn");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(appear_in_order(r.console, {"Press any key to continue. ",
                                          "\n\n\n\n                                TANGLEWORD\n"
                                          "                              Version 1.1\n",
                                          "THIS PROGRAM IS A TANGLEWORD PUZZLE GENERATOR!!\n"
                                          "IT TAKES A BODY OF TEXT, CONVERTS TO ALL CAPITALS\n"
                                          "AND ENCRYPTS THE TEXT.\n\n"
                                          "Initializing random number generator.\n\n"
                                          "PRESS ANY KEY (other than 'R', see documentation) TO CONTINUE\n"
                                          "Enter any number less than 32768 to seed the random number generator\n"
                                          "1234\n"
                                          "Do you want to print the cryptogram also? (Y or N) n\n"
                                          "abc\r\n"}));
  EXPECT_EQ(r.console.find("encode (E)"), std::string::npos);
}

TEST(Tangleword, KeyboardDialogueWithNoArguments) {
  TempDir dir;
  // The second line is ended by Ctrl-Z, and kept.
  RunResult r = tangleword(dir, {}, kOpening + "x" + "y" + "puzzle.txt\n" + "n" + "k" + "Ab1\rcd\x1a");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(appear_in_order(r.console, {"Do you want to put the cryptogram in a file? (Y or N) y\n"
                                          "Enter a file name (including path, if needed)\n"
                                          "to receive the cryptogram.\n"
                                          "puzzle.txt\n"
                                          "Do you want to print the cryptogram also? (Y or N) n\n"
                                          "Do you want to enter text from a file (F) or the keyboard (K)? k\n"
                                          "Ab1\r\ncd\n"}));
  // A key already waiting: the idle count is 1234, whose fixed vector
  // (golden_test.cpp) makes a, b, c, d into O, D, V, E.
  EXPECT_EQ(dir.read("puzzle.txt"), "OD1\r\n\nVE\r\n\n\x1a");
}

TEST(Tangleword, SeedsFromIdleCountOrTypedNumber) {
  TempDir dir;
  const std::string text = "Meet me at the old mill, 9 PM.\r\n";
  std::string typed = cryptogram_of(dir, text, kOpening + "R1234\nn");
  EXPECT_EQ(cryptogram_of(dir, text, kOpening + "xn"), typed);    // idle count 1234
  EXPECT_EQ(cryptogram_of(dir, text, kOpening + "r\nn"), typed);  // no digit: idle count
  EXPECT_EQ(cryptogram_of(dir, text, kOpening + "Rnone\nn"), typed);
  EXPECT_EQ(cryptogram_of(dir, text, kOpening + "R66770\nn"), typed);  // wraps to 1234
  std::string negative = cryptogram_of(dir, text, kOpening + "R-5\nn");
  EXPECT_EQ(cryptogram_of(dir, text, kOpening + "R65531\nn"), negative);
  EXPECT_EQ(cryptogram_of(dir, text, kOpening + "R" + std::string(5000, '9') + "\nn"),
            cryptogram_of(dir, text, kOpening + "R-1\nn"));
  EXPECT_NE(negative, typed);
}

TEST(Tangleword, OutputIsCapitalsSubstitutedAndEverythingElseKept) {
  TempDir dir;
  std::string text;
  for (int b = 0; b < 256; ++b)
    if (b != 8 && b != 10 && b != 13 && b != 26) text += static_cast<char>(b);
  text += "\r\n\r\nThe End\r\n";
  std::string out = cryptogram_of(dir, text, kOpening + "R777\nn");
  std::string kept;  // the line reader drops LF and keeps CR, then stores two LF
  for (char c : text)
    if (c != '\n') kept += c == '\r' ? std::string("\r\n\n") : std::string(1, c);
  ASSERT_EQ(out.size(), kept.size() + 1);
  EXPECT_EQ(out.back(), '\x1a');
  LetterMap map = map_for(777);
  for (size_t i = 0; i < kept.size(); ++i) {
    unsigned char in = static_cast<unsigned char>(kept[i]), o = static_cast<unsigned char>(out[i]);
    EXPECT_FALSE(o >= 'a' && o <= 'z');
    unsigned char capital = in >= 'a' && in <= 'z' ? static_cast<unsigned char>(in - 32) : in;
    if (capital >= 'A' && capital <= 'Z') {
      EXPECT_NE(o, capital);
      EXPECT_EQ(o, map[capital - 64] + 64);
    } else {
      EXPECT_EQ(o, in) << "byte " << int(in);
    }
  }
}

TEST(Tangleword, EndOfKeysAtTheSeedWaitAborts) {
  TempDir dir;
  dir.write("in.txt", "abc\r\n");
  dir.write("out.txt", "kept");
  RunResult r = tangleword(dir, {"in.txt", "out.txt"}, kOpening);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"TO CONTINUE\nKeyboard input ended!!  Program aborted.\n"}));
  EXPECT_EQ(dir.read("out.txt"), "kept");  // nothing was opened yet
}

TEST(Tangleword, PrinterEndsWithFormFeed) {
  TempDir dir;
  dir.write("in.txt", "abc\r\n");
  RunResult r = tangleword(dir, {"in.txt", "out.txt"}, kOpening + "R3\ny", dir.printer_path());
  EXPECT_EQ(r.status, 0) << r.console;
  std::string file = dir.read("out.txt");
  EXPECT_EQ(dir.read("printed"), file.substr(0, file.size() - 1) + "\f");
}

// A batch run with -a that an ending signal stops while it waits for its
// text (from a FIFO that holds none yet) leaves neither the puzzle nor the
// answer key it made; an answer key someone changed meanwhile is theirs.
TEST(Tangleword, AnInterruptedRunRemovesItsAnswerKeyWithThePuzzle) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    int signal;
    std::vector<std::string> mode;
  } cases[] = {
      {"INT", SIGINT, {}},
      {"TERM", SIGTERM, {}},
      {"HUP", SIGHUP, {}},
      {"QUIT", SIGQUIT, {}},
      {"TERM, a sheet", SIGTERM, {"--sheet"}},
      {"HUP, Unix text", SIGHUP, {"-u"}},
  };
  for (bool changed : {false, true}) {
    for (const auto& c : cases) {
      TempDir dir;
      ASSERT_EQ(mkfifo((dir / "in").c_str(), 0600), 0);
      std::vector<std::string> args = c.mode;
      args.insert(args.end(), {"-s", "5", "-a", "key.txt", "in", "out.txt"});
      RunOptions options{args, {}, dir.path(), {}};
      options.no_terminal = true;
      options.during = [&](pid_t pid) {
        int fifo = open((dir / "in").c_str(), O_WRONLY);  // the run's open of its input goes on
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A sheet writes its key once the text is read: made and empty until then.
        bool written_first = c.mode != std::vector<std::string>{"--sheet"};
        auto ready = [&] {
          std::error_code error;
          return fs::exists(dir / "out.txt") && fs::exists(dir / "key.txt") &&
                 (!written_first || fs::file_size(dir / "key.txt", error) > 0);
        };
        while (!ready() && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (changed) dir.write("key.txt", "mine\n");
        kill(pid, c.signal);
        // Held open a while: the run is to end at the signal, not at the end of its text.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (fifo >= 0) close(fifo);
      };
      RunResult r = run_program(TANGLEWORD_PATH, options);
      EXPECT_EQ(r.status, 128 + c.signal) << c.name << ": " << r.console;
      EXPECT_FALSE(fs::exists(dir / "out.txt")) << c.name;
      if (changed)
        EXPECT_EQ(dir.read("key.txt"), "mine\n") << c.name;
      else
        EXPECT_FALSE(fs::exists(dir / "key.txt")) << c.name;
    }
  }
}

// A text held whole, by the solver or a sheet, is refused past its limit
// with the reason, within a GiB of address space whatever the input.
TEST(Tangleword, AnEndlessTextIsRefusedPastTheLimit) {
  TempDir dir;
  for (const std::vector<std::string>& mode : {std::vector<std::string>{"--solve"}, {"--sheet", "-s", "3"}}) {
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"/dev/zero", "out.txt"});
    RunOptions options{args, {}, dir.path(), {}};
    options.no_terminal = true;
#if !defined(__SANITIZE_ADDRESS__)  // its shadow memory needs more address space
    options.memory_limit = size_t{1} << 30;
#endif
    RunResult r = run_program(TANGLEWORD_PATH, options);
    EXPECT_EQ(r.status, 1) << mode[0];
    std::string purpose = mode[0] == "--solve" ? "to solve" : "for a sheet";
    EXPECT_EQ(r.console, "tangleword: The text is too long " + purpose + ": 134217728 bytes at most.\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
  }
}

}  // namespace
