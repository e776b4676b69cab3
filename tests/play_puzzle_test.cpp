// tangleword --play --puzzle on a pseudo-terminal: a cryptogram from
// elsewhere (enciphered here, with a key the program is not told) played as
// it stands, the solver's answer behind the hints and the end.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "pty_session.hpp"
#include "run_program.hpp"
#include "terminal_flows.hpp"

namespace {

// Written for these tests; the solver reads the first back and is sure of it.
const std::string kPlain =
    "The library closes early on Fridays, so bring the books back before noon if you want to avoid the fine.";
// Each plain letter A to Z enciphered as the letter at its place.
constexpr char kKey[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
// B stands only in BETSY BAKER, which reads as well as METSY MAKER: the solver doubts B.
const std::string kBetsy = "I saw Betsy Baker at the station; she said the train was late again.";
// No English: the solver is sure of nothing.
const std::string kNoise = "xqzv kwjp qqzx vvkj\n";

struct Cryptogram {
  std::string text;        // as the file holds it: small letters
  std::string shown;       // its first line as the screen shows it: capitals
  std::string right_keys;  // the plain letter of each cipher letter, in order of first place
};

Cryptogram encipher(const std::string& plain) {
  Cryptogram c;
  std::string order;
  for (char p : plain) {
    if (!std::isalpha(static_cast<unsigned char>(p))) {
      c.text += p;
      c.shown += p;
      continue;
    }
    char cipher = kKey[std::toupper(p) - 'A'];
    c.text += static_cast<char>(std::tolower(cipher));
    c.shown += cipher;
    if (order.find(cipher) == std::string::npos) {
      order += cipher;
      c.right_keys += static_cast<char>(std::toupper(p));
    }
  }
  c.text += '\n';
  return c;
}

class PlayPuzzle : public ::testing::Test {
 protected:
  PtyOptions options() { return PtyOptions{{"--play", "--puzzle", "puzzle.txt"}, dir.path()}; }
  TempDir dir;
};

TEST_F(PlayPuzzle, ShownAsItStandsAHintAndSolvedByTheSolversLetters) {
  Cryptogram c = encipher(kPlain);
  dir.write("puzzle.txt", c.text);
  PtySession s(TANGLEWORD_PATH, options());
  // Nothing enciphered: the cryptogram's own letters, in capitals.
  std::string first_words = c.shown.substr(0, c.shown.find(" ", 30));
  ASSERT_TRUE(s.wait_for(first_words, 1)) << s.screen();
  ASSERT_TRUE(s.wait_for("?: hint", 24)) << s.screen();
  // The hint is the solver's letter for the first cipher letter.
  s.type("?");
  ASSERT_TRUE(s.wait_until([&] { return s.row(0).substr(0, 4) == "T__ "; })) << s.screen();
  s.type(c.right_keys.substr(1));
  EXPECT_TRUE(s.wait_for("with 1 hint.", 24)) << s.screen();
  EXPECT_TRUE(s.wait_for("THE LIBRARY CLOSES", 0)) << s.screen();
  s.type("x");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_TRUE(appear_in_order(s.output(), {"\033[?1049l", "Solved in"}));
  ASSERT_NO_FATAL_FAILURE(expect_terminal_restored(s));
}

TEST_F(PlayPuzzle, ADoubtedLetterGetsNoHintASureOneDoesAndTheEndCountsTheDoubted) {
  Cryptogram c = encipher(kBetsy);
  dir.write("puzzle.txt", c.text);
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_TRUE(s.wait_for("?: hint", 24)) << s.screen();
  s.type("\033[C\033[C\033[C\033[C");  // on B, the fifth letter
  s.type("?");
  ASSERT_TRUE(s.wait_for("Not sure of this letter: it may be ", 24)) << s.screen();
  std::string said = s.row(24);
  EXPECT_NE(said.find('B'), std::string::npos) << said;
  EXPECT_NE(said.find('M'), std::string::npos) << said;
  EXPECT_EQ(s.row(0).substr(0, 10), "_ ___ ____") << "nothing put in";
  // I is sure: its hint, then the right letters; any for the doubted ones.
  s.type("\033[H?");
  ASSERT_TRUE(s.wait_until([&] { return s.row(0).substr(0, 4) == "I __"; })) << s.screen();
  s.type(c.right_keys.substr(1));
  EXPECT_TRUE(s.wait_for("with 1 hint.", 24)) << s.screen();
  EXPECT_TRUE(s.wait_for(" left to your judgement.", 24)) << s.screen();
  s.type("x");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_TRUE(appear_in_order(s.output(), {"\033[?1049l", "Solved in", "letters left to your judgement."}));
}

// At 40 columns, the narrowest the game plays at, what the status line says
// is told in fewer words rather than cut.
TEST_F(PlayPuzzle, TheStatusLineSaysItWholeAtFortyColumns) {
  Cryptogram c = encipher(kBetsy);
  dir.write("puzzle.txt", c.text);
  dir.write("noise.txt", kNoise);
  PtyOptions narrow = options();
  narrow.columns = 40;
  // What the status line says, up to the clock: a whole sentence.
  auto said = [](PtySession& s) {
    std::string row = s.row(24);
    return row.substr(0, row.find("  "));
  };
  PtySession s(TANGLEWORD_PATH, narrow);
  ASSERT_TRUE(s.wait_for("Esc leave", 24)) << s.screen();
  s.type("\033[C\033[C\033[C\033[C?");  // on B, which the solver doubts
  ASSERT_TRUE(s.wait_for("Not sure", 24)) << s.screen();
  EXPECT_NE(said(s).find(" B"), std::string::npos) << s.row(24);
  EXPECT_NE(said(s).find(" M"), std::string::npos) << s.row(24);
  EXPECT_EQ(said(s).back(), '.') << s.row(24);
  s.type("\033[H?");  // I hinted, then another letter typed on it
  ASSERT_TRUE(s.wait_until([&] { return s.row(0).substr(0, 2) == "I "; })) << s.screen();
  s.type("\033[HQ");
  ASSERT_TRUE(s.wait_for("stays", 24)) << s.screen();
  EXPECT_EQ(said(s).back(), '.') << s.row(24);
  s.type("\033");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();

  narrow.args = {"--play", "--puzzle", "noise.txt"};
  PtySession noise(TANGLEWORD_PATH, narrow);
  ASSERT_TRUE(noise.wait_for("Esc leave", 24)) << noise.screen();
  noise.type("?");
  ASSERT_TRUE(noise.wait_for("No sure hint", 24)) << noise.screen();
  EXPECT_EQ(said(noise).back(), '.') << noise.row(24);
  noise.type("\033");
  EXPECT_EQ(noise.wait_exit(), 0) << noise.screen();
}

TEST_F(PlayPuzzle, APuzzleTheSolverIsUnsureOfEndsWhenEveryLetterHasAGuess) {
  dir.write("puzzle.txt", kNoise);
  PtySession s(TANGLEWORD_PATH, options());
  ASSERT_TRUE(s.wait_for("XQZV KWJP QQZX VVKJ", 1)) << s.screen();
  ASSERT_TRUE(s.wait_for("Esc: leave", 24)) << s.screen();
  EXPECT_FALSE(s.wait_for("?: hint", 24, Wait(100))) << "no hint is offered";
  s.type("?");
  EXPECT_TRUE(s.wait_for("No sure hint or check: the solver is not sure of this puzzle.", 24)) << s.screen();
  EXPECT_EQ(s.row(0).substr(0, 4), "____") << "nothing put in";
  // Any letters at all, one for each of the eight cipher letters.
  s.type("abcdefgh");
  EXPECT_TRUE(s.wait_for("Every letter has a guess.", 24)) << s.screen();
  EXPECT_EQ(s.screen().find("Solved"), std::string::npos) << s.screen();
  s.type("x");
  EXPECT_EQ(s.wait_exit(), 0) << s.screen();
  EXPECT_TRUE(appear_in_order(s.output(), {"\033[?1049l", "Every letter has a guess."}));
}

TEST_F(PlayPuzzle, OnlyWithPlayAndWithoutASeed) {
  dir.write("puzzle.txt", kNoise);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--puzzle", "puzzle.txt"},
                                               {"--play", "--puzzle", "-s", "7", "puzzle.txt"},
                                               {"--solve", "--puzzle", "puzzle.txt"}}) {
    RunOptions o{args, {}, dir.path(), {}};
    o.no_terminal = true;
    RunResult r = run_program(TANGLEWORD_PATH, o);
    EXPECT_EQ(r.status, 2) << args[0] << ' ' << args[1] << '\n' << r.console;
  }
}

}  // namespace
