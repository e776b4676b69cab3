// The command line of both programs, parsed without running anything.
#include "core/base/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/number.hpp"
#include "core/text/coding_path.hpp"
#include "run/shared_options.hpp"
#include "tanglenote/option_ids.hpp"
#include "tanglenote/program.hpp"
#include "tangleword/option_ids.hpp"
#include "tangleword/program.hpp"

namespace {

// The arguments come by value because argv needs writable characters; its pointers lead into name
// and args, which live until the return. No null pointer follows the last argument, so the parser
// has to go by the count.
CommandLine parse(const Program& program, std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string name = program.id.name;
  argv.push_back(name.data());
  for (std::string& a : args) argv.push_back(a.data());
  // Comparing char* compares addresses, not text: this copy shows up a parser that reorders argv
  // to bring the operands together, even where two arguments read the same.
  std::vector<char*> before = argv;
  CommandLine line = parse_command_line(program.options, static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(argv, before) << "the caller's arguments were moved";
  return line;
}

using Operands = std::vector<std::string>;

TEST(CommandLine, WithoutOptionsEveryArgumentIsTheDialogues) {
  // A lone "-" counts as an operand, and three names are no error here: the limit of two operands
  // is tested below for batch runs only.
  for (const Operands& args : {Operands{}, Operands{"in"}, Operands{"in", "out", "third"}, Operands{"-", "out"}}) {
    CommandLine line = parse(kTanglenote, args);
    EXPECT_EQ(line.run, RunKind::dialogue);
    EXPECT_EQ(line.operands, args);
  }
  // "--" alone is no option: the dialogue, with a name that starts with '-'.
  CommandLine line = parse(kTangleword, {"--", "-x", "out"});
  // The "--" is dropped from the operands and, with no option before it, does not turn the run
  // into a batch.
  EXPECT_EQ(line.run, RunKind::dialogue);
  EXPECT_EQ(line.operands, (Operands{"-x", "out"}));
}

TEST(CommandLine, TanglenoteOptions) {
  struct Case {
    Operands args;
    bool decode;
    const char* key_file;  // nullptr: none
    bool print;
    const char* queue;  // nullptr: none
    bool unix_text;
    Operands operands;
  };
  // Of -d and -e the last one given wins. In "-dkkey" the d stands alone and k takes the rest,
  // "key", as its value; "--key-file" takes the next argument even when that is "-d". Options may
  // stand between operands, and -P turns printing on as well as naming the queue.
  const Case cases[] = {
      {{"-e"}, false, nullptr, false, nullptr, false, {}},
      {{"--decode", "in"}, true, nullptr, false, nullptr, false, {"in"}},
      {{"-d", "-e"}, false, nullptr, false, nullptr, false, {}},
      {{"-k", "key", "in", "out"}, false, "key", false, nullptr, false, {"in", "out"}},
      {{"in", "--key-file=key", "out"}, false, "key", false, nullptr, false, {"in", "out"}},
      {{"-dkkey", "-"}, true, "key", false, nullptr, false, {"-"}},
      {{"--key-file", "-d"}, false, "-d", false, nullptr, false, {}},
      {{"-p"}, false, nullptr, true, nullptr, false, {}},
      {{"--print", "-u", "in", "-"}, false, nullptr, true, nullptr, true, {"in", "-"}},
      {{"-P", "lab", "in"}, false, nullptr, true, "lab", false, {"in"}},
      {{"--printer=lab"}, false, nullptr, true, "lab", false, {}},
      {{"--unix", "-d"}, true, nullptr, false, nullptr, true, {}},  // an unambiguous start
      {{"-u", "--", "-x", "-y"}, false, nullptr, false, nullptr, true, {"-x", "-y"}},
      {{"-u", "./-x"}, false, nullptr, false, nullptr, true, {"./-x"}},
  };
  for (const Case& c : cases) {
    // The checks below do not name their case, so the trace adds its arguments to each failure.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandLine line = parse(kTanglenote, c.args);
    ASSERT_EQ(line.run, RunKind::batch) << line.error;
    SharedOptions shared = shared_options(line);
    // With neither option given, last_of cannot return kDecodeId, so a case such as "-p" alone
    // counts as encoding.
    EXPECT_EQ(line.last_of({kEncodeId, kDecodeId}) == kDecodeId, c.decode);
    // "(none)" stands for an absent value on both sides, so that a null key_file is never made
    // into a string.
    EXPECT_EQ(line.value(kKeyFileId).value_or("(none)"), c.key_file ? c.key_file : "(none)");
    EXPECT_EQ(shared.print, c.print);
    EXPECT_EQ(shared.queue.value_or("(none)"), c.queue ? c.queue : "(none)");
    EXPECT_EQ(shared.unix_text, c.unix_text);
    EXPECT_EQ(line.operands, c.operands);
  }
}

TEST(CommandLine, TanglewordSeedIsAWholeNumberThatWraps) {
  struct Case {
    Operands args;
    int seed;
  };
  // Values wrap as in the key line: 32768 - 65536 = -32768 and 66770 - 65536 = 1234. A minus sign
  // after "-s" or "--seed=" belongs to the number and does not start another option.
  const Case cases[] = {
      {{"-s", "1234"}, 1234},        {{"--seed=-7"}, -7},     {{"-s-32768"}, -32768},
      {{"--seed", "32768"}, -32768}, {{"-s", "66770"}, 1234}, {{"-s", "-0"}, 0},
  };
  for (const Case& c : cases) {
    CommandLine line = parse(kTangleword, c.args);
    ASSERT_EQ(line.run, RunKind::batch) << line.error;
    ASSERT_TRUE(line.value(kSeedId).has_value());
    int16_t seed = 0;
    // The command line keeps the seed as text, so it is parsed again here to see the wrapped
    // value.
    ASSERT_TRUE(parse_whole_number(*line.value(kSeedId), seed));
    EXPECT_EQ(seed, c.seed) << ::testing::PrintToString(c.args);
  }
  CommandLine line = parse(kTangleword, {"-a", "key.txt", "-p", "in"});
  ASSERT_EQ(line.run, RunKind::batch);
  // A batch run without a seed is no error: the missing value stays distinct from a seed of 0.
  EXPECT_FALSE(line.value(kSeedId).has_value());
  EXPECT_EQ(line.value(kAnswerKeyId).value_or(""), "key.txt");
  EXPECT_TRUE(shared_options(line).print);
  EXPECT_EQ(line.operands, (Operands{"in"}));
}

TEST(CommandLine, UsageErrors) {
  struct Case {
    const Program* program;
    Operands args;
    const char* error;
  };
  // Letters in a cluster are taken from the left, so "-px" passes p and fails at x. "--pr" could
  // start --print or --printer, while "--print" in full is an exact match and not ambiguous. Seeds
  // are held to stricter rules than a typed key: even a leading blank is refused. The extra
  // operand named is the third, wherever options stand between.
  const Case cases[] = {
      {&kTanglenote, {"-x"}, "invalid option -- 'x'"},
      {&kTanglenote, {"-px", "in"}, "invalid option -- 'x'"},
      {&kTanglenote, {"--print", "-xp"}, "invalid option -- 'x'"},
      {&kTanglenote, {"-s", "5"}, "invalid option -- 's'"},  // tangleword's
      {&kTangleword, {"--decode"}, "option '--decode' is not known"},
      {&kTanglenote, {"--colour"}, "option '--colour' is not known"},
      {&kTanglenote, {"--pr"}, "option '--pr' is ambiguous"},
      {&kTanglenote, {"-k"}, "option requires an argument -- 'k'"},
      {&kTanglenote, {"in", "--key-file"}, "option '--key-file' requires an argument"},
      {&kTangleword, {"--seed"}, "option '--seed' requires an argument"},
      {&kTanglenote, {"--print=yes"}, "option '--print' doesn't allow an argument"},
      {&kTangleword, {"-s", "abc"}, "invalid seed 'abc': a whole number is needed"},
      {&kTangleword, {"--seed=12x"}, "invalid seed '12x': a whole number is needed"},
      {&kTangleword, {"-s", ""}, "invalid seed '': a whole number is needed"},
      {&kTangleword, {"-s", " 5"}, "invalid seed ' 5': a whole number is needed"},
      {&kTanglenote, {"-e", "a", "b", "c"}, "extra operand 'c'"},
      {&kTangleword, {"a", "b", "-u", "c", "d"}, "extra operand 'c'"},
  };
  for (const Case& c : cases) {
    CommandLine line = parse(*c.program, c.args);
    EXPECT_EQ(line.run, RunKind::usage_error) << ::testing::PrintToString(c.args);
    EXPECT_EQ(line.error, c.error) << ::testing::PrintToString(c.args);
  }
}

TEST(CommandLine, TheFirstOfHelpVersionOrAnErrorDecides) {
  EXPECT_EQ(parse(kTanglenote, {"-d", "--help", "-x"}).run, RunKind::help);
  // Three operands are one too many, yet -V after them still decides: the operand count does not
  // end the parse before a later option is seen.
  EXPECT_EQ(parse(kTanglenote, {"a", "b", "c", "-V"}).run, RunKind::version);
  EXPECT_EQ(parse(kTangleword, {"--vers"}).run, RunKind::version);
  EXPECT_EQ(parse(kTangleword, {"-x", "--help"}).run, RunKind::usage_error);
  // After "--" the text "--help" is only an operand, so no option has been given and the dialogue
  // runs.
  EXPECT_EQ(parse(kTangleword, {"--", "--help"}).run, RunKind::dialogue);
}

TEST(CommandLine, HelpNamesEveryOptionOfItsProgramOnly) {
  std::string note = help_text(kTanglenote.id, kTanglenote.options),
              word = help_text(kTangleword.id, kTangleword.options);
  // rfind with position 0 can match only at the very start, so the usage line must come first.
  EXPECT_EQ(note.rfind("Usage: tanglenote [OPTION]... [INPUT [OUTPUT]]\n", 0), 0u);
  // Each program's own options must appear in its help and be absent from the other's, which
  // catches an entry put into the wrong table.
  for (const char* o : {"-e, --encode", "-d, --decode", "-k, --key-file=FILE"}) {
    EXPECT_NE(note.find(o), std::string::npos) << o;
    EXPECT_EQ(word.find(o), std::string::npos) << o;
  }
  for (const char* o : {"-s, --seed=N", "-a, --answer-key=FILE"}) {
    EXPECT_NE(word.find(o), std::string::npos) << o;
    EXPECT_EQ(note.find(o), std::string::npos) << o;
  }
  for (const std::string& text : {note, word})
    for (const char* o : {"-p, --print", "-P, --printer=QUEUE", "-u, --unix-text", "-h, --help", "-V, --version"})
      EXPECT_NE(text.find(o), std::string::npos) << o;
  EXPECT_EQ(version_text(kTanglenote.id), "tanglenote 1.0\n");
  EXPECT_EQ(version_text(kTangleword.id), "tangleword 1.1\n");
  EXPECT_EQ(try_help_text(kTangleword.id), "Try 'tangleword --help'.\n");
}

// The table is the program's: an option with a long form only, a hidden
// one, two that cannot go together, one that needs another, and a mode that
// takes INPUT alone.
TEST(CommandLine, ATableCanHoldLongOnlyHiddenAndConflictingOptions) {
  // Numbers from kLongOnly up identify options that have no letter to type.
  constexpr int kGive = kLongOnly, kSecret = kLongOnly + 1;
  // A null third field means the option takes no argument, a null fourth keeps it out of the help,
  // and the last number of 'x' limits its operands to one.
  constexpr Option options[] = {
      {'w', "width", "WIDTH", "lines at most WIDTH columns"},
      {kGive, "give", "N", "give N letters away"},
      {kSecret, "secret", nullptr, nullptr},
      {'x', "play", nullptr, "play", RunKind::batch, nullptr, 1},
      kHelpOption,
  };
  constexpr Conflict conflicts[] = {{'x', 'w'}};
  // The first option of the pair needs the second, not the other way round: -w is accepted without
  // --give.
  constexpr Need needs[] = {{kGive, 'w'}};
  constexpr const char* usages[] = {"--play [INPUT]"};
  const OptionTable table{options, conflicts, needs, usages};
  auto parse_table = [&table](std::vector<std::string> args) {
    // The first argument's text also fills the program name's place, which the parser skips, so
    // the list must hold at least one argument.
    std::vector<char*> argv{args.data()->data()};
    for (std::string& a : args) argv.push_back(a.data());
    return parse_command_line(table, static_cast<int>(argv.size()), argv.data());
  };
  CommandLine line = parse_table({"--give=3", "--secret", "-w", "9", "in"});
  ASSERT_EQ(line.run, RunKind::batch) << line.error;
  EXPECT_EQ(line.value(kGive).value_or(""), "3");
  EXPECT_TRUE(line.has(kSecret));
  EXPECT_EQ(line.operands, (Operands{"in"}));
  // The missing argument is reported before the missing --width, though both rules are broken.
  EXPECT_EQ(parse_table({"--give"}).error, "option '--give' requires an argument");
  EXPECT_EQ(parse_table({"--secret=1"}).error, "option '--secret' doesn't allow an argument");
  // The conflict holds in either order, and the message below uses the long names even where the
  // short form was typed.
  EXPECT_EQ(parse_table({"-w", "40", "--play"}).run, RunKind::usage_error);
  EXPECT_EQ(parse_table({"-x", "--width=40"}).error, "options '--play' and '--width' cannot be given together");
  EXPECT_EQ(parse_table({"--give=3", "in"}).error, "option '--give' needs '--width'");
  EXPECT_EQ(parse_table({"-x", "in"}).run, RunKind::batch);
  EXPECT_EQ(parse_table({"-x", "in", "out"}).error, "extra operand 'out'");
  // Without -x the usual limit of two operands applies, so the third is the one refused; with -x
  // it was already the second.
  EXPECT_EQ(parse_table({"-w", "9", "in", "out", "more"}).error, "extra operand 'more'");

  std::string help = help_text({"demo", "0", "A demonstration."}, table);
  EXPECT_EQ(help.find("Usage: demo [OPTION]... [INPUT [OUTPUT]]\n  or:  demo --play [INPUT]\n"), 0u) << help;
  // An option without a letter gets six blanks where "  -w, " would stand, which keeps the long
  // names in line. Both descriptions start after 26 characters: 6 + 8 + 12 for --give=N and 6 + 13
  // + 7 for --width=WIDTH.
  EXPECT_NE(help.find("\n      --give=N            give N letters away\n"), std::string::npos) << help;
  EXPECT_NE(help.find("\n  -w, --width=WIDTH       lines at most"), std::string::npos) << help;
  EXPECT_EQ(help.find("secret"), std::string::npos) << help;
}

// The hidden choice of a coding loop: no batch mode of its own, not in
// --help, refused when the name is unknown or the processor lacks the loop.
TEST(CommandLine, TheCodingPathIsForcedOnlyWhereTheMachineHasIt) {
  // This option alone leaves the run a dialogue, operands and all; below, it is -s that makes the
  // batch.
  CommandLine line = parse(kTanglenote, {"--coding-path=plain", "in", "out"});
  EXPECT_EQ(line.run, RunKind::dialogue);
  EXPECT_EQ(line.value(kCodingPathId), "plain");
  EXPECT_EQ(line.operands, (Operands{"in", "out"}));
  line = parse(kTangleword, {"-s", "7", "--coding-path", "plain"});
  EXPECT_EQ(line.run, RunKind::batch);
  EXPECT_EQ(line.value(kCodingPathId), "plain");
  EXPECT_EQ(parse(kTanglenote, {}).value(kCodingPathId), std::nullopt);

  line = parse(kTanglenote, {"--coding-path=fastest"});
  EXPECT_EQ(line.run, RunKind::usage_error);
  EXPECT_EQ(line.error, "unknown coding path 'fastest'");
  for (CodingPath path : kCodingPaths) {
    line = parse(kTangleword, {std::string("--coding-path=") + coding_path_name(path)});
    // The expected result depends on the processor running the test: a path it has must be
    // accepted, one it lacks must be a usage error. Where the machine has every path, the message
    // check below is not reached.
    EXPECT_EQ(line.run == RunKind::usage_error, !machine_has(path)) << coding_path_name(path);
    if (!machine_has(path)) {
      EXPECT_EQ(line.error, std::string("this processor has no coding path '") + coding_path_name(path) + "'");
    }
  }
  // Searching for "coding" rather than the full option name also catches a mention in another
  // option's description.
  EXPECT_EQ(help_text(kTanglenote.id, kTanglenote.options).find("coding"), std::string::npos);
}

}  // namespace
