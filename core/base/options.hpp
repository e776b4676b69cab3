#pragma once
// The command line: GNU-style options, anywhere among the operands until "--",
// over a table of options that each program supplies. Pure: the arguments
// in, what they ask for out; nothing printed or opened.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Who a program is on its command line.
struct ProgramId {
  const char* name;     // the command, and the prefix of its messages
  const char* version;  // as its banner shows it
  const char* purpose;  // what it is, for --help: a sentence, and any caution after it
};

enum class RunKind {
  dialogue,     // no option: the questions, with the operands answering two of them
  batch,        // any other option: no screen, no question
  help,         // --help
  version,      // --version
  usage_error,  // what the command line asks cannot run
};

// The id of an option with a long form only: from here up, clear of every letter.
inline constexpr int kLongOnly = 256;

// One option of a program. A program's table lists its own options and the
// shared ones, in the order --help shows them; its steps read what was given
// from the CommandLine by id. A new option is one more entry (and a
// Conflict for options it cannot go with).
struct Option {
  int id;                        // the short letter, or kLongOnly + n for a long form alone
  const char* name;              // the long form, without "--"
  const char* value = nullptr;   // the value's name; nullptr when it takes none
  const char* help = nullptr;    // for --help, "\n" continuing it under itself; nullptr hides it
  RunKind run = RunKind::batch;  // what giving it asks for; dialogue: nothing, in either run
  // Checks the value: nullptr when it is good, else the refusal's format ("%s" the value).
  const char* (*check)(std::string_view value) = nullptr;
  size_t most_operands = 2;  // a mode of its own may take fewer than INPUT and OUTPUT
};

// Two options that make no sense together: giving both is a usage error.
struct Conflict {
  int first;  // ids of the two options
  int second;
};

// An option that means something only beside another.
struct Need {
  int option;  // ids: this one is given only with
  int needed;  // this one
};

struct OptionTable {
  std::span<const Option> options;
  std::span<const Conflict> conflicts = {};
  std::span<const Need> needs = {};
  std::span<const char* const> other_usages = {};  // further "Usage:" forms, after the name
};

// An option as it was given, with its value (empty when it takes none).
struct GivenOption {
  int id;
  std::string value;
};

struct CommandLine {
  RunKind run = RunKind::dialogue;
  std::vector<std::string> operands;  // batch: INPUT, OUTPUT; dialogue: every argument
  std::string error;                  // usage_error: what is wrong, in a few words
  std::vector<GivenOption> given;     // the options in the order given

  // The option was given.
  bool has(int id) const;
  // The value it was last given.
  std::optional<std::string> value(int id) const;
  // Of the ids, the one given last; 0 when none was.
  int last_of(std::initializer_list<int> ids) const;
};

// The first option asking for help or the version, or the first error,
// decides; argv itself is left as it is.
CommandLine parse_command_line(const OptionTable& table, int argc, char* const argv[]);

std::string help_text(const ProgramId& id, const OptionTable& table);
std::string version_text(const ProgramId& id);
// The line after a usage error's message.
std::string try_help_text(const ProgramId& id);
