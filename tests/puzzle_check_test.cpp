// tangleword --check and --give=auto: whether a puzzle tangleword makes
// reads one way, told by the real program and held against --solve on the
// same puzzle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace {

using Args = std::vector<std::string>;

// Written for these tests.
const std::string kLong =
    "The library closes early on Fridays, so bring the books back before noon if you want to avoid the fine.\n";
// The solver reads it right but doubts M and P (MAP, MUD: MAX, CUD).
const std::string kMap =
    "The trouble with a map is that it shows you where the roads are and never where the mud is.\n";
const std::string kNoise = "xqzv kwjp qqzx vvkj\n";

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class Check : public ::testing::Test {
 protected:
  RunResult run(Args args, const std::string& input = {}) {
    RunOptions options{std::move(args), input, dir.path(), {}};
    options.stdout_is = Stdout::apart;
    options.no_terminal = true;
    return run_program(TANGLEWORD_PATH, options);
  }
  TempDir dir;
};

TEST_F(Check, ALongTextReadsOneWayAndTheSolverAgrees) {
  RunResult made = run({"-u", "-s", "7", "--check", "-", "puzzle.txt"}, kLong);
  EXPECT_EQ(made.status, 0) << made.console;
  EXPECT_EQ(made.console, "tangleword: The puzzle reads one way from its text alone.\n");
  RunResult solved = run({"--solve", "puzzle.txt"});
  EXPECT_EQ(solved.status, 0) << solved.console;
  EXPECT_EQ(solved.output, upper(kLong) + "\n");  // a puzzle's lines end LF LF
}

TEST_F(Check, WithoutCheckNothingMoreIsSaid) {
  RunResult r = run({"-s", "7", "-", "puzzle.txt"}, kMap);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, "");
}

// Not one way from the text alone, the status 0 all the same; the sheet the same verdict as the puzzle.
TEST_F(Check, AShortTextOrNoEnglishDoesNotReadOneWayAlone) {
  const struct {
    const std::string* text;
    const char* verdict;
  } cases[] = {{&kMap, "tangleword: The puzzle reads one way once 2 letters are given: --give=2.\n"},
               {&kNoise, "tangleword: The puzzle may read another way: XQZV KWJP as "}};
  for (const auto& c : cases)
    for (const Args& args : {Args{"-s", "7", "--check"}, Args{"-s", "7", "--check", "--sheet"}}) {
      RunResult r = run(args, *c.text);
      EXPECT_EQ(r.status, 0) << r.console;
      EXPECT_EQ(r.console.rfind(c.verdict, 0), 0u) << r.console;
      EXPECT_EQ(r.console.find('\n'), r.console.size() - 1) << "one line: " << r.console;
    }
  // The solver, told nothing, is not sure of the first.
  ASSERT_EQ(run({"-s", "7", "-", "puzzle.txt"}, kMap).status, 0);
  EXPECT_EQ(run({"--solve", "puzzle.txt"}).status, 1);
}

// The letters a sheet gives: for each cipher letter, the plain letter in its
// cell of the letter count's key row (in rows of 13 cells three wide), else 0.
std::string given_letters(const std::string& sheet) {
  std::string given(26, '\0');
  for (const char* header : {"\n  A  B  C", "\n  N  O  P"}) {
    size_t at = sheet.find(header);
    if (at == std::string::npos) return "(no letter count)";
    size_t row = sheet.find('\n', sheet.find('\n', at + 1) + 1) + 1;  // two lines down
    size_t first = static_cast<size_t>(header[3] - 'A');
    for (size_t k = 0; k < 13; ++k) {
      char c = row + 3 * k + 2 < sheet.size() ? sheet[row + 3 * k + 2] : ' ';
      if (c >= 'A' && c <= 'Z') given[first + k] = c;
    }
  }
  return given;
}

TEST_F(Check, GiveAutoGivesNoneOnALongTextAndTheRightLettersOnAShortOne) {
  RunResult long_sheet = run({"-s", "7", "--sheet", "--give=auto"}, kLong);
  EXPECT_EQ(long_sheet.status, 0) << long_sheet.console;
  EXPECT_NE(long_sheet.output.find("\n0 letters given.\n"), std::string::npos) << long_sheet.output;
  EXPECT_EQ(given_letters(long_sheet.output), std::string(26, '\0'));

  RunResult sheet = run({"-s", "7", "--sheet", "--give=auto", "-a", "key.txt"}, kMap);
  EXPECT_EQ(sheet.status, 0) << sheet.console;
  EXPECT_NE(sheet.output.find("\n2 letters given.\n"), std::string::npos) << sheet.output;
  // The answer key's last line: the plain letter under each cipher letter A to Z.
  std::string key = dir.read("key.txt");
  size_t line = key.rfind("Plain text: ");
  ASSERT_NE(line, std::string::npos) << key;
  std::string given = given_letters(sheet.output);
  int count = 0;
  for (size_t c = 0; c < 26; ++c) {
    if (given[c] == '\0') continue;
    ++count;
    EXPECT_EQ(given[c], key[line + 12 + 2 * c]) << "cipher letter " << static_cast<char>('A' + c);
  }
  EXPECT_EQ(count, 2) << sheet.output;
  // As --check chooses them: M and P, the doubted letters of MAP.
  std::string plain;
  for (char c : given)
    if (c != '\0') plain += c;
  std::sort(plain.begin(), plain.end());
  EXPECT_EQ(plain, "MP");
}

// The sheet and the verdict say the same: letters that settle the doubts make
// it read one way even where the solver, told nothing, reads it otherwise.
TEST_F(Check, TheSheetAndTheVerdictAgreeAndATextWithoutLettersReadsNoWay) {
  for (const char* seed : {"1", "2", "3"}) {
    RunResult r = run({"-s", seed, "--sheet", "--give=auto", "--check"}, "GO WEST, YOUNG MAN.\n");
    EXPECT_EQ(r.status, 0) << r.console;
    const bool caveat = r.output.find("the puzzle may still read another way.") != std::string::npos;
    const bool one_way = r.console.find("The puzzle reads one way") != std::string::npos;
    EXPECT_NE(caveat, one_way) << r.output << r.console;
  }
  RunResult none = run({"-s", "1", "--check", "-u"}, "123 456\n");
  EXPECT_EQ(none.status, 0) << none.console;
  EXPECT_EQ(none.console, "tangleword: The puzzle has no letters: nothing in it can be read.\n");
}

TEST_F(Check, GiveAutoOnlyWithASheet) {
  RunResult r = run({"-s", "7", "--give=auto"}, kLong);
  EXPECT_EQ(r.status, 2) << r.console;
  EXPECT_EQ(run({"-s", "7", "--play", "--check"}, kLong).status, 2);
  EXPECT_EQ(run({"--solve", "--check"}, kLong).status, 2);
}

}  // namespace
