// tangleword --solve: cryptograms enciphered here with keys the solver is
// not told, solved by the real program from their text alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "run_program.hpp"

namespace {

using Args = std::vector<std::string>;

// Written for these tests.
const std::string kKettle =
    "The kettle sang on the stove while the cat watched the rain run down the window, "
    "and nobody in the house wanted to go out.";
const std::string kLetter =
    "Dear Maria,\r\n"
    "\r\n"
    "The new house is bigger than we thought, and the garden is full of apple trees.\r\n"
    "Your brother has already climbed every one of them and fallen out of two.\r\n"
    "Come and visit us when the weather gets warmer.\r\n";
// Ulbrecht and Vasquinn are in no word list; their letters are all in the other words.
const std::string kNames =
    "Captain Ulbrecht never trusted the weather reports, so every morning he quietly asked old "
    "Vasquinn at the harbour whether the boats should stay in or go out to sea.";
const std::string kLibrary =
    "The library closes early on Fridays, so bring the books back before noon if you want to "
    "avoid the fine.";
const std::string kShort = "We will be home before dark, so keep the lamp lit for us.";
// V stands only in the name, a word of the list.
const std::string kName = "Our history teacher spent a whole week on Gorbachev and the end of the cold war.";
// V only in I'VE and WE'VE: the contractions looked up whole.
const std::string kContractions =
    "I've told you twice: we'll meet at the station at ten o'clock, and don't be late, or you'll miss the train.";
const std::string kSwallows =
    "Every spring the swallows come back to the old barn behind our house and build their nests under the same "
    "beam as the year before. My father leaves the top window open for them all summer, and in the autumn he "
    "sweeps the floor and waits for them to return.";

// Each plain letter A to Z enciphered as the letter at its place.
constexpr char kKey[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
// Half the letters stand for themselves.
constexpr char kHalfFixed[] = "ABCDEFGHIJKLMZYXWVUTSRQPON";

// The text with every letter replaced through key, its case kept.
std::string encipher(const std::string& text, const char* key) {
  std::string out = text;
  for (char& c : out) {
    if (std::isupper(static_cast<unsigned char>(c)))
      c = key[c - 'A'];
    else if (std::islower(static_cast<unsigned char>(c)))
      c = static_cast<char>(std::tolower(key[c - 'a']));
  }
  return out;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The key line the solver should tell: under each cipher letter of the text
// the plain letter it stands for, '.' where it does not occur.
std::string key_line(const std::string& plain, const char* key) {
  std::string line(26, '.');
  for (char c : upper(plain))
    if (c >= 'A' && c <= 'Z') line[static_cast<size_t>(key[c - 'A'] - 'A')] = c;
  return line;
}

class Solve : public ::testing::Test {
 protected:
  RunResult run(Args args, const std::string& input = {}) {
    RunOptions options{std::move(args), input, dir.path(), {}};
    options.stdout_is = Stdout::apart;
    options.no_terminal = true;
    return run_program(TANGLEWORD_PATH, options);
  }
  TempDir dir;
};

struct Case {
  const char* name;
  const std::string* plain;
  const char* key;
  bool lower;  // the puzzle in small letters
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SolveText : public Solve, public ::testing::WithParamInterface<Case> {};

TEST_P(SolveText, EveryLetterComesBackAndTheSolutionStandsOut) {
  const Case& c = GetParam();
  std::string puzzle = encipher(*c.plain, c.key);
  if (c.lower)
    for (char& ch : puzzle) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  dir.write("puzzle.txt", puzzle);
  RunResult r = run({"--solve", "puzzle.txt"});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output, upper(*c.plain));
  // No line of doubts: the margin right under the key.
  EXPECT_TRUE(appear_in_order(r.console, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\n" + key_line(*c.plain, c.key) + "\n",
                                          "tangleword: The margin is ", " (a solution stands out from 1.5).\n"}))
      << r.console;
  EXPECT_TRUE(appear_in_order(r.console, {key_line(*c.plain, c.key) + "\ntangleword: The margin is "})) << r.console;
  EXPECT_EQ(r.console.find("No solution stands out."), std::string::npos);
  EXPECT_EQ(r.console.find("Not sure of"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SolveText,
    ::testing::Values(Case{"Library", &kLibrary, kKey, false}, Case{"LetterWithCrLf", &kLetter, kKey, false},
                      Case{"NamesTheListLacks", &kNames, kKey, false}, Case{"SmallLetters", &kLibrary, kKey, true},
                      Case{"HalfTheLettersStandForThemselves", &kNames, kHalfFixed, false},
                      Case{"PlainEnglish", &kLetter, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false},
                      Case{"AName", &kName, kKey, false}, Case{"Contractions", &kContractions, kKey, false}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The passage's letters alone, capitals, a blank after every `group` of
// them (none for 0) and a line end after every `line` groups.
std::string letters_in_groups(const std::string& text, size_t group, size_t line) {
  std::string out;
  size_t n = 0;
  for (char c : upper(text)) {
    if (c < 'A' || c > 'Z') continue;
    if (group > 0 && n > 0 && n % group == 0) out += n % (group * line) == 0 ? '\n' : ' ';
    out += c;
    ++n;
  }
  return out + "\n";
}

TEST_F(Solve, GroupsOfFiveAndOneRunAreSolvedAsLettersTheirLayoutKept) {
  struct Layout {
    size_t group, line;
  };
  for (Layout layout : {Layout{5, 8}, Layout{5, 1000}, Layout{0, 0}}) {
    std::string plain = letters_in_groups(kSwallows, layout.group, layout.line);
    RunResult r = run({"--solve"}, encipher(plain, kKey));
    EXPECT_EQ(r.output, plain);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_TRUE(appear_in_order(r.console, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\n" + key_line(plain, kKey) + "\n"}))
        << r.console;
  }
}

// Past the first thousand letters, which the climb scores whole, a cipher
// letter met for the first time is still read right.
TEST_F(Solve, OneLongRunReadsALetterThatStandsOnlyLate) {
  std::string passage;
  for (int i = 0; i < 5; ++i) passage += kSwallows + " ";
  passage += "The queen kept quiet about the squirrels in the chimney.";
  std::string plain = letters_in_groups(passage, 0, 0);
  ASSERT_GT(plain.find('Q'), 1000u);
  RunResult r = run({"--solve"}, encipher(plain, kKey));
  EXPECT_EQ(r.output, plain);
  EXPECT_EQ(r.status, 0) << r.console;
}

TEST_F(Solve, APuzzleTanglewordMadeIsReadBack) {
  dir.write("quote.txt", kKettle + "\n" + kShort + "\n");
  ASSERT_EQ(run({"-u", "-s", "4242", "quote.txt", "puzzle.txt"}).status, 0);
  RunResult r = run({"--solve", "puzzle.txt", "solution.txt"});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.output, "");
  // The puzzle's lines end LF LF, and so do the solution's.
  EXPECT_EQ(dir.read("solution.txt"), upper(kKettle) + "\n\n" + upper(kShort) + "\n\n");
}

TEST_F(Solve, LineEndsAndTheLineRulesAsTheInputHasThem) {
  // CR LF, LF, CR, an empty line, a backspace, no line end at the end.
  std::string plain = kKettle + "\r\n\r\n" + kShort + "\nAnd then\r" + "the rain stoppedX\b.";
  RunResult r = run({"--solve"}, encipher(plain, kKey));
  EXPECT_EQ(r.output, upper(kKettle) + "\r\n\r\n" + upper(kShort) + "\nAND THEN\rTHE RAIN STOPPED.");
  EXPECT_EQ(r.status, 0) << r.console;
}

TEST_F(Solve, ACtrlZEndsTheTextWithBatchModesNote) {
  RunResult r = run({"--solve", "-", "-"}, encipher(kKettle + "\r\n\x1a" + "secret words\r\n", kKey));
  EXPECT_EQ(r.output, upper(kKettle) + "\r\n");
  EXPECT_TRUE(appear_in_order(r.console, {"tangleword: Note: the text of standard input ended at a Ctrl-Z byte"}))
      << r.console;
}

// The note is told once, last before the end, however the run ends: a
// solution that stands out, one that does not, no letter before the Ctrl-Z.
TEST_F(Solve, TheCtrlZNoteIsToldOnceHoweverTheRunEnds) {
  const std::string note = "tangleword: Note: the text of standard input ended at a Ctrl-Z byte";
  const struct {
    std::string before;  // the text before the Ctrl-Z
    int status;
    std::string last;  // the line after the note
  } cases[] = {
      {encipher(kLetter + kLibrary, kKey) + "\r\n", 0, ""},
      {"XQZV KWJP QQZX VVKJ\r\n", 1, "tangleword: No solution stands out.\n"},
      {"12, 34 -- 56!\r\n", 1, "tangleword: The text has no letters to solve.\n"},
  };
  for (const auto& c : cases) {
    RunResult r = run({"--solve"}, c.before + "\x1a" + encipher(kShort, kKey));
    EXPECT_EQ(r.status, c.status) << r.console;
    size_t at = r.console.find(note);
    ASSERT_NE(at, std::string::npos) << r.console;
    EXPECT_EQ(r.console.find(note, at + 1), std::string::npos) << r.console;
    EXPECT_EQ(r.console.substr(r.console.find('\n', at) + 1), c.last) << r.console;
  }
}

TEST_F(Solve, AShortTextComesBackWhetherOrNotItStandsOut) {
  RunResult r = run({"--solve"}, encipher(kShort, kKey));
  EXPECT_EQ(r.output, upper(kShort));
  // The status and the last line agree, whichever the margin gives.
  bool stands_out = r.console.find("No solution stands out.") == std::string::npos;
  EXPECT_EQ(r.status, stands_out ? 0 : 1) << r.console;
}

TEST_F(Solve, RandomLettersGiveTheBestReadingAndNoSolutionStandsOut) {
  // No word has twenty different letters: a word with no candidate whose letters others fix.
  const std::string noise = "XQZV KWJP QQZX VVKJ ZXQW PJKV QXZJ WVKP JQXZ KPWV QWERTYUIOPASDFGHJKLZ\n";
  RunResult r = run({"--solve"}, noise);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output.size(), noise.size());  // still written, every other byte in place
  EXPECT_EQ(r.output.back(), '\n');
  EXPECT_TRUE(appear_in_order(r.console, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\n", "tangleword: The margin is ",
                                          "tangleword: No solution stands out.\n"}))
      << r.console;
}

// A thousand letters drawn as often as English has each (in ten-thousandths,
// rounded), as one word: the best key is ahead of every other by more than
// the threshold (1.59), as one always is over so many letters of one word,
// yet reads as no English.
TEST_F(Solve, OneLongWordOfRandomLettersHasNoSureSolution) {
  const int per_ten_thousand[26] = {804, 148, 334, 382, 1249, 240, 187, 505, 757, 16,  54, 407, 251,
                                    723, 764, 214, 12,  628,  651, 928, 273, 105, 168, 23, 166, 9};
  std::mt19937 generator(6);
  std::string word;
  for (int i = 0; i < 1000; ++i) {
    unsigned draw = generator() % 9998u;  // the shares' sum
    char letter = 'A';
    while (draw >= static_cast<unsigned>(per_ten_thousand[letter - 'A']))
      draw -= static_cast<unsigned>(per_ten_thousand[letter++ - 'A']);
    word += letter;
  }
  RunResult r = run({"--solve"}, word + "\n");
  EXPECT_EQ(r.status, 1) << r.console;
  EXPECT_TRUE(appear_in_order(r.console, {"tangleword: The best solution does not read as English.\n",
                                          "tangleword: No solution stands out.\n"}))
      << r.console;
}

// The line under the key's two in what the solver said, or "" when the margin follows them.
std::string doubt_line(const std::string& console) {
  size_t at = console.find("ABCDEFGHIJKLMNOPQRSTUVWXYZ\n");
  if (at == std::string::npos) return "(no key)";
  at = console.find('\n', at + 27) + 1;
  std::string line = console.substr(at, console.find('\n', at) - at);
  return line.rfind("tangleword: ", 0) == 0 ? "" : line;
}

// B stands only in BETSY BAKER, and M nowhere: the name reads as well as METSY MAKER.
TEST_F(Solve, ALetterThatMayReadAnotherWayIsMarkedAndNamed) {
  const std::string text = "I saw Betsy Baker at the station; she said the train was late again.\n";
  RunResult r = run({"--solve"}, encipher(text, kKey));
  EXPECT_EQ(r.status, 1) << r.console;
  std::string marks = doubt_line(r.console);
  const size_t b = static_cast<size_t>(kKey[1] - 'A');  // B's cipher letter
  ASSERT_GT(marks.size(), b) << r.console;
  EXPECT_EQ(marks[b], '?') << r.console;
  EXPECT_LE(marks.size(), 26u);
  EXPECT_EQ(marks.find_first_not_of("? "), std::string::npos);
  EXPECT_NE(marks.back(), ' ');
  // The sentence names the name and the other way it reads, after the margin.
  size_t sentence = r.console.find("tangleword: Not sure of ");
  ASSERT_NE(sentence, std::string::npos) << r.console;
  std::string line = r.console.substr(sentence, r.console.find('\n', sentence) - sentence);
  EXPECT_TRUE(line.find("BETSY BAKER may read METSY MAKER") != std::string::npos ||
              line.find("METSY MAKER may read BETSY BAKER") != std::string::npos)
      << line;
  EXPECT_TRUE(appear_in_order(
      r.console, {"tangleword: The margin is ", "tangleword: Not sure of ", "tangleword: No solution stands out.\n"}));
}

// However far ahead its best reading is, such a text is never sure: each of
// its letters is doubted, or (one word again and again) those of the word.
TEST_F(Solve, OneLetterOrOneWordRepeatedOrRandomLettersAreNeverSure) {
  std::string spaced, run_of, word, random;
  for (int i = 0; i < 5000; ++i) spaced += "A ";
  run_of.assign(5000, 'Q');
  for (int i = 0; i < 2000; ++i) word += "XYZ ";
  std::mt19937 generator(33);
  for (int i = 0; i < 600; ++i) random += static_cast<char>(i % 6 == 5 ? ' ' : 'A' + generator() % 26);
  const struct {
    std::string text;
    std::string marks;
  } cases[] = {{spaced, "?"},
               {run_of, std::string(16, ' ') + "?"},
               {word, std::string(23, ' ') + "???"},
               {random, std::string(26, '?')}};
  for (const auto& c : cases) {
    RunResult r = run({"--solve"}, c.text + "\n");
    EXPECT_EQ(r.status, 1) << r.console;
    EXPECT_EQ(doubt_line(r.console), c.marks) << r.console;
    EXPECT_TRUE(appear_in_order(r.console, {"tangleword: Not sure of ", "tangleword: No solution stands out.\n"}))
        << r.console;
  }
}

// Each reads as a few frequent words (XXX, O IN TO) over and over, which
// scores like English letter for letter; English has more words than that.
TEST_F(Solve, AFewLettersOrWordsOverAndOverReadAsNoEnglish) {
  auto repeated = [](const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text + "\n";
  };
  for (const std::string& text : {repeated("Q", 5000), repeated("QWER", 1250), repeated("QWERT ", 200)}) {
    RunResult r = run({"--solve"}, text);
    EXPECT_EQ(r.status, 1) << r.console;
    EXPECT_TRUE(appear_in_order(r.console, {"tangleword: The best solution does not read as English.\n",
                                            "tangleword: No solution stands out.\n"}))
        << r.console;
  }
}

TEST_F(Solve, ATextWithNoLettersIsRefusedWithAReason) {
  for (const std::string& text : {std::string(), std::string("12, 34 -- 56!\r\n\r\n")}) {
    RunResult r = run({"--solve"}, text);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(appear_in_order(r.console, {"tangleword: The text has no letters to solve.\n"})) << r.console;
  }
}

// OUTPUT is emptied only once there is a solution to write: a text with no
// letters, or a run ended while its text is still read, leaves it as it was.
TEST_F(Solve, AnOutputIsKeptUntilThereIsASolution) {
  dir.write("keep.txt", "mine\n");
  dir.write("noletters.txt", "12, 34 -- 56!\r\n");
  RunResult r = run({"--solve", "noletters.txt", "keep.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, "tangleword: The text has no letters to solve.\n");
  EXPECT_EQ(dir.read("keep.txt"), "mine\n");

  ASSERT_EQ(mkfifo((dir / "slow").c_str(), 0600), 0);
  RunOptions options{{"--solve", "slow", "keep.txt"}, {}, dir.path(), {}};
  options.no_terminal = true;
  options.during = [&](pid_t pid) {
    int fifo = open((dir / "slow").c_str(), O_WRONLY);
    std::string part = encipher(kKettle, kKey) + "\r\n";
    EXPECT_EQ(write(fifo, part.data(), part.size()), static_cast<ssize_t>(part.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the run reads on
    kill(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    close(fifo);
  };
  r = run_program(TANGLEWORD_PATH, options);
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.console;
  EXPECT_EQ(dir.read("keep.txt"), "mine\n");
  // An OUTPUT the run made is not left behind empty.
  options.args = {"--solve", "slow", "new.txt"};
  r = run_program(TANGLEWORD_PATH, options);
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.console;
  EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
}

TEST_F(Solve, ItTakesNoOtherOptionAndTwoOperandsAtMost) {
  dir.write("puzzle.txt", encipher(kShort, kKey));
  const std::vector<Args> refused = {
      {"--solve", "-s", "12"}, {"--solve", "-a", "key.txt"}, {"--sheet", "--solve"}, {"--solve", "--play"},
      {"--solve", "-p"},       {"-P", "lab", "--solve"},     {"--solve", "-u"},      {"--solve", "-w", "40"},
      {"--solve", "--give=2"}, {"--solve", "a", "b", "c"},
  };
  for (const Args& args : refused) {
    Args with = args;
    with.push_back("puzzle.txt");
    RunResult r = run(with);
    EXPECT_EQ(r.status, 2) << with[0] << ' ' << with[1] << '\n' << r.console;
    EXPECT_EQ(r.output, "");
  }
}

}  // namespace
