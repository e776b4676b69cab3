// tanglenote --find-key: texts encoded by the real program in batch mode
// with keys the search is not told, and found again from the text alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace {

using Args = std::vector<std::string>;

// Written for these tests, each over 300 characters.
const std::string kHarbour =
    "The harbour was quiet on the morning we left. A few gulls argued over the\r\n"
    "nets, and the old ferryman counted his coins twice before he untied the rope.\r\n"
    "We carried two bags, a map that nobody trusted, and a letter for my aunt in\r\n"
    "the hill town. She had not answered in years, but my mother insisted that\r\n"
    "family is family, even when it forgets to write back.\r\n";
const std::string kGarden =
    "Dear Tom,\r\n\r\n"
    "The beans came up at last, three weeks after the peas, and the snails found\r\n"
    "them on the very first night. I have put a ring of sand around each row; the\r\n"
    "man at the market swears by it. Your tomatoes are doing better than mine,\r\n"
    "which is only fair, since you water them and I mostly talk to them.\r\n"
    "Come over on Sunday and bring the big basket.\r\n\r\n"
    "Love, Ellen\r\n";
const std::string kMeeting =
    "Minutes of the meeting held on Tuesday evening in the school hall.\r\n"
    "Present: eleven members and the treasurer. The roof of the shed still leaks\r\n"
    "and a new one will cost more than the club can spend this year, so the\r\n"
    "members agreed to hold a second jumble sale in the spring. The treasurer\r\n"
    "reported that the accounts are in order and thanked everyone who paid on\r\n"
    "time. The meeting closed at half past nine with tea and biscuits.\r\n";

// One candidate line: keys, score, start of the decoding, apart by tabs.
struct Candidate {
  std::vector<int> keys;  // those listed
  size_t more = 0;        // the keys not listed, as "and N more" tells
  double score = 0;
  std::string start;
};

std::vector<Candidate> candidates(const std::string& output) {
  std::vector<Candidate> list;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    Candidate c;
    size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    EXPECT_NE(tab2, std::string::npos) << line;
    if (tab2 == std::string::npos) continue;
    std::string field = line.substr(0, tab1);
    if (size_t more = field.find(" and "); more != std::string::npos) {
      EXPECT_EQ(field.substr(field.size() - 5), " more") << field;
      c.more = std::stoul(field.substr(more + 5));
      field.resize(more);
    }
    std::istringstream keys(field);
    for (std::string key; std::getline(keys, key, ',');) c.keys.push_back(std::stoi(key));
    c.score = std::stod(line.substr(tab1 + 1, tab2 - tab1 - 1));
    c.start = line.substr(tab2 + 1);
    list.push_back(c);
  }
  return list;
}

// The text as a candidate line shows its start: each run of line ends as one blank.
std::string shown(const std::string& text, size_t length) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < length; ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] != '\r' && text[i + 1] != '\n') {
      out += ' ';
    }
  }
  return out;
}

class FindKey : public ::testing::Test {
 protected:
  RunResult run(Args args, const std::string& input = {}) {
    RunOptions options{std::move(args), input, dir.path(), {}};
    options.stdout_is = Stdout::apart;
    options.no_terminal = true;
    return run_program(TANGLENOTE_PATH, options);
  }
  // The text encoded with the key, as batch mode writes it into `name`.
  void encode(const std::string& text, int key, const std::string& name, bool unix_text = false) {
    dir.write("plain.txt", text);
    dir.write("key", std::to_string(key) + "\n");
    Args args{"-e", "-k", "key", "plain.txt", name};
    if (unix_text) args.push_back("-u");
    RunResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.console;
  }
  TempDir dir;
};

struct Case {
  const std::string* text;
  int key;
  bool unix_text;  // LF line ends and no Ctrl-Z in the encoded file
};

void PrintTo(const Case& c, std::ostream* os) { *os << "key " << c.key << (c.unix_text ? ", Unix text" : ""); }
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  int key = info.param.key;
  return (key < 0 ? "minus" + std::to_string(-key) : std::to_string(key)) + (info.param.unix_text ? "_unix" : "");
}

class FindKeyOf : public FindKey, public ::testing::WithParamInterface<Case> {};

TEST_P(FindKeyOf, TheKeyOfAnEnglishTextComesFirstAndStandsOut) {
  const Case& c = GetParam();
  encode(*c.text, c.key, "text.enc", c.unix_text);
  RunResult r = run({"--find-key", "text.enc"});
  EXPECT_EQ(r.status, 0) << r.console;
  std::vector<Candidate> list = candidates(r.output);
  ASSERT_EQ(list.size(), 5u) << r.output;
  EXPECT_EQ(list[0].keys, std::vector<int>{c.key});
  EXPECT_FALSE(list[0].start.empty());
  EXPECT_EQ(list[0].start, shown(*c.text, list[0].start.size()));
  for (size_t i = 1; i < list.size(); ++i) EXPECT_LE(list[i].score, list[i - 1].score);
  EXPECT_TRUE(appear_in_order(r.console, {"tanglenote: The margin is "}));
  EXPECT_EQ(r.console.find("No key stands out."), std::string::npos);
  // From standard input the same.
  RunResult piped = run({"--find-key"}, dir.read("text.enc"));
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.output, r.output);
}

INSTANTIATE_TEST_SUITE_P(Keys, FindKeyOf,
                         ::testing::Values(Case{&kHarbour, 1234, false}, Case{&kGarden, -4711, false},
                                           Case{&kMeeting, 0, false}, Case{&kHarbour, -32768, false},
                                           Case{&kGarden, 32767, true}, Case{&kMeeting, -20001, true},
                                           Case{&kGarden, 7, false}),
                         case_name);

TEST_F(FindKey, KeysThatDecodeAlikeStandOnOneLine) {
  // These two keys encode any text to the same bytes, as the real program shows.
  encode(kMeeting, 18127, "a.enc");
  encode(kMeeting, 31839, "b.enc");
  ASSERT_EQ(dir.read("a.enc"), dir.read("b.enc"));
  RunResult r = run({"--find-key", "a.enc"});
  EXPECT_EQ(r.status, 0) << r.console;
  std::vector<Candidate> list = candidates(r.output);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].keys, (std::vector<int>{18127, 31839}));

  // A text of one character leaves many keys alike: every key of a line
  // encodes its decoding back to the sample, and no key is on two lines.
  dir.write("one.enc", "Q\r\n");
  r = run({"--find-key", "--candidates=3", "one.enc"});
  EXPECT_EQ(r.status, 1);
  list = candidates(r.output);
  ASSERT_EQ(list.size(), 3u);
  std::vector<int> seen;
  for (const Candidate& c : list) {
    EXPECT_GT(c.keys.size(), 1u);
    ASSERT_EQ(c.start.size(), 1u);
    for (int key : {c.keys.front(), c.keys.back()}) {
      encode(c.start + "\r\n", key, "back.enc");
      EXPECT_EQ(dir.read("back.enc"), "Q\r\n\x1a") << key;
    }
    for (int key : c.keys) EXPECT_EQ(std::count(seen.begin(), seen.end(), key), 0) << key;
    seen.insert(seen.end(), c.keys.begin(), c.keys.end());
  }

  // Of a screenful at most: 200 keys a line, and how many more. The 94
  // decodings of one character (no character stands for itself) together
  // hold every key once.
  r = run({"--find-key", "--candidates=100", "one.enc"});
  list = candidates(r.output);
  ASSERT_EQ(list.size(), 94u);
  size_t keys = 0;
  for (const Candidate& c : list) {
    EXPECT_EQ(c.keys.size(), std::min<size_t>(200, c.keys.size() + c.more));
    keys += c.keys.size() + c.more;
  }
  EXPECT_EQ(keys, 65536u);
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u * 24) << line.substr(0, 80);
}

// The whole answer as the search gave it before its rounds were made
// faster: the keys of each decoding, the scores to the last digit shown,
// and their order where two decodings of a two-letter text score alike.
TEST_F(FindKey, AShortTextsAnswerStaysByteForByte) {
  dir.write("ab.txt", "ab\r\n");
  RunResult r = run({"--find-key", "--candidates=7", "ab.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "-12434,-9394,-2150,12277,16489,23805,26801\t-1.770\t  \n"
            "-30461,-11368,-8150,-6637,-2157,16722,18344,21458,32674\t-2.068\te \n"
            "-24002,-19722,-5808,-5736,-5154,-1476,12883,20111,20151,30427\t-2.068\t e\n"
            "-23320,-16706,-16682,-16670,1279,1347,5615,26797\t-2.216\t t\n"
            "-13495,-11730,804,2022,4007,6535,14984\t-2.216\tt \n"
            "-31262,-19746,-9438\t-2.288\t a\n"
            "-32544,-10579,-1975,7957,25258\t-2.314\to \n");
}

// The sample is the text by the line rules, as it would be decoded: a byte
// taken back by a backspace is no part of it, and a Ctrl-Z ends it, with
// the note that more followed; what follows (here, random bytes) is not read.
TEST_F(FindKey, TheTextBeforeACtrlZIsTheSampleWithItsNote) {
  encode(kHarbour, 2468, "text.enc", true);
  std::string coded = dir.read("text.enc"), edited;
  for (size_t i = 0; i < coded.size(); ++i) {
    edited += coded[i];
    if (i % 7 == 3 && coded[i] != '\n') edited += "#\b";  // typed and taken back
  }
  std::mt19937 generator(28);
  std::uniform_int_distribution<int> any(0, 255);
  edited += '\x1a';
  for (int i = 0; i < 4000; ++i) edited += static_cast<char>(any(generator));
  dir.write("edited.enc", edited);
  RunResult r = run({"--find-key", "edited.enc"});
  EXPECT_EQ(r.status, 0) << r.console;
  std::vector<Candidate> list = candidates(r.output);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].keys, std::vector<int>{2468});
  EXPECT_EQ(list[0].start, shown(kHarbour, list[0].start.size()));
  EXPECT_TRUE(appear_in_order(r.console, {"The margin is ",
                                          "tanglenote: Note: the text of edited.enc ended at a "
                                          "Ctrl-Z byte; what follows it was not read.\n"}))
      << r.console;
  EXPECT_EQ(r.console.find("Ctrl-Z"), r.console.rfind("Ctrl-Z")) << "told once";
}

// The search reads its sample and no more, whatever the lines: a text of
// one line of 40 MiB, and one that never ends, within 24 MiB of address space.
TEST_F(FindKey, OneEndlessLineIsReadOnlyAsFarAsTheSample) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit leaves";
#endif
  std::string line = shown(kHarbour, kHarbour.size()) + ' ', text;
  while (text.size() < (40u << 20)) text += line;
  encode(text + "\n", 999, "long.enc", true);
  RunOptions options{{"--find-key", "long.enc"}, {}, dir.path(), {}};
  options.stdout_is = Stdout::apart;
  options.no_terminal = true;
  options.memory_limit = 24u << 20;
  RunResult r = run_program(TANGLENOTE_PATH, options);
  EXPECT_EQ(r.status, 0) << r.console;
  ASSERT_FALSE(candidates(r.output).empty());
  EXPECT_EQ(candidates(r.output)[0].keys, std::vector<int>{999});
  options.args = {"--find-key", "/dev/zero"};
  r = run_program(TANGLENOTE_PATH, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"tanglenote: /dev/zero holds no encoded text!!  Program aborted.\n"}))
      << r.console;
}

// The margin is shown rounded down, so that what it says and the verdict
// agree: these two texts were found to score 1.4982 and 1.5076.
TEST_F(FindKey, TheMarginShownAgreesWithTheVerdict) {
  encode("we left bef\n", -15525, "under.enc", true);
  RunResult r = run({"--find-key", "under.enc"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, "tanglenote: The margin is 1.49 (a key stands out from 1.5).\ntanglenote: No key stands out.\n");
  encode("keep the la\n", -25667, "over.enc", true);
  r = run({"--find-key", "over.enc"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, "tanglenote: The margin is 1.50 (a key stands out from 1.5).\n");
  EXPECT_EQ(candidates(r.output).at(0).keys, std::vector<int>{-25667});
}

TEST_F(FindKey, CandidatesSetsHowManyAreListed) {
  encode(kGarden, 555, "text.enc");
  for (int n : {1, 3, 12, 100}) {
    RunResult r = run({"--find-key", "--candidates=" + std::to_string(n), "text.enc"});
    EXPECT_EQ(r.status, 0) << r.console;
    std::vector<Candidate> list = candidates(r.output);
    ASSERT_EQ(list.size(), static_cast<size_t>(n));
    EXPECT_EQ(list[0].keys, std::vector<int>{555});
  }
  // The option may come after the operand, as others do.
  EXPECT_EQ(candidates(run({"text.enc", "--find-key", "--candidates", "2"}).output).size(), 2u);
}

TEST_F(FindKey, RandomCharactersLetNoKeyStandOut) {
  std::mt19937 generator(20261220);
  std::uniform_int_distribution<int> printable(32, 126);
  std::string text;
  for (int line = 0; line < 12; ++line) {
    for (int i = 0; i < 60; ++i) text += static_cast<char>(printable(generator));
    text += "\r\n";
  }
  dir.write("random.txt", text);
  RunResult r = run({"--find-key", "random.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"The margin is ", "tanglenote: No key stands out.\n"}));
  EXPECT_EQ(candidates(r.output).size(), 5u) << "the list is still printed";
}

// A whole sample of random letters on one line: some decoding of it is far
// ahead of the next, as one always is over many characters, yet none reads
// as English. The margin alone said this sample had a key (3.97).
TEST_F(FindKey, ALongTextOfRandomLettersHasNoKey) {
  std::mt19937 generator(7);
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string text;
  for (int i = 0; i < 70000; ++i) text += letters[generator() % letters.size()];
  dir.write("long.txt", text + "\n");
  RunResult r = run({"--find-key", "long.txt"});
  EXPECT_EQ(r.status, 1) << r.console;
  EXPECT_TRUE(appear_in_order(
      r.console, {"tanglenote: The best decoding does not read as English.\n", "tanglenote: No key stands out.\n"}))
      << r.console;
}

TEST_F(FindKey, NoTextNoFileOrNoStandardOutput) {
  dir.write("empty", "");
  RunResult r = run({"--find-key", "empty"});
  EXPECT_EQ(r.status, 1);
  // Nothing was written to standard output: nothing is said of it.
  EXPECT_EQ(r.console, "tanglenote: empty holds no encoded text!!  Program aborted.\n");
  EXPECT_EQ(r.output, "");
  // The text only after a Ctrl-Z: the refusal comes with the note that says why.
  dir.write("cut",
            "\x1a"
            "jJ3uVyKN1d1\r\n");
  r = run({"--find-key", "cut"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console,
            "tanglenote: Note: the text of cut ended at a Ctrl-Z byte; what follows it was not read.\n"
            "tanglenote: cut holds no encoded text!!  Program aborted.\n");
  r = run({"--find-key", "missing"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Cannot open missing!!  Program aborted."}));
  // The list would be lost without a word.
  RunOptions closed{{"--find-key", "empty"}, {}, dir.path(), {}};
  closed.stdout_is = Stdout::closed;
  closed.no_terminal = true;
  r = run_program(TANGLENOTE_PATH, closed);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(appear_in_order(r.console, {"tanglenote: Standard output is closed: the keys are listed there.\n"}));
}

TEST_F(FindKey, OptionsThatDoNotGoWithItGiveStatusTwo) {
  dir.write("key", "1\n");
  dir.write("in", "abc\r\n");
  const std::vector<std::pair<Args, std::string>> cases = {
      {{"--find-key", "-k", "key", "in"}, "options '--find-key' and '--key-file' cannot be given together"},
      {{"-e", "--find-key", "in"}, "options '--encode' and '--find-key' cannot be given together"},
      {{"--find-key", "--decode", "in"}, "options '--find-key' and '--decode' cannot be given together"},
      {{"--find-key", "-p", "in"}, "options '--find-key' and '--print' cannot be given together"},
      {{"--find-key", "--printer=q", "in"}, "options '--find-key' and '--printer' cannot be given together"},
      {{"--candidates=3", "in"}, "option '--candidates' needs '--find-key'"},
      {{"--find-key", "--candidates=0", "in"}, "invalid number of candidates '0'"},
      {{"--find-key", "--candidates=101", "in"}, "invalid number of candidates '101'"},
      {{"--find-key", "--candidates=65541", "in"}, "invalid number of candidates '65541'"},
      {{"--find-key", "in", "out"}, "extra operand 'out'"},
  };
  for (const auto& [args, message] : cases) {
    RunResult r = run(args);
    EXPECT_EQ(r.status, 2) << message;
    EXPECT_TRUE(appear_in_order(r.console, {"tanglenote: " + message, "\nTry 'tanglenote --help'.\n"})) << r.console;
    EXPECT_EQ(r.output, "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

}  // namespace
