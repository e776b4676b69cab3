#include "core/base/options.hpp"

#include <getopt.h>

#include <algorithm>

#include "core/base/messages.hpp"

namespace {

bool has_letter(const Option& o) { return o.id < kLongOnly; }

const Option* find_option(const OptionTable& table, int id) {
  for (const Option& o : table.options)
    if (o.id == id) return &o;
  return nullptr;
}

// The option as it was written, for a message: "--name" up to any '=', or "-x".
std::string written(std::string_view arg) { return std::string(arg.substr(0, arg.find('='))); }

// A message names an option by its long form.
std::string long_form(const OptionTable& table, int id) { return std::string("--") + find_option(table, id)->name; }

// What getopt refused (c is its '?' or ':'), from the argument it had just
// passed: getopt steps past a long option, and past a cluster of short ones
// when the refused letter was its last.
std::string refusal(const OptionTable& table, int c, std::string_view arg) {
  bool is_long = arg.substr(0, 2) == "--";
  std::string letter(1, static_cast<char>(optopt));
  if (c == ':') {
    if (is_long) return filled(message::kLongNeedsValue, {written(arg)});
    return filled(message::kShortNeedsValue, {letter});
  }
  if (optopt == 0) {  // a long name that is not known, or the start of more than one
    std::string_view given = arg.substr(2, arg.find('=') - 2);
    auto starts = [given](const Option& o) { return std::string_view(o.name).substr(0, given.size()) == given; };
    bool ambiguous = std::count_if(table.options.begin(), table.options.end(), starts) > 1;
    return filled(ambiguous ? message::kOptionAmbiguous : message::kOptionNotKnown, {written(arg)});
  }
  // A known option is refused only when its long form was given a value.
  if (find_option(table, optopt)) return filled(message::kTakesNoValue, {long_form(table, optopt)});
  return filled(message::kInvalidOption, {letter});
}

CommandLine usage_error(std::string message) {
  CommandLine line;
  line.run = RunKind::usage_error;
  line.error = std::move(message);
  return line;
}

// The option given before id that it cannot go with, or 0.
int conflicting(const OptionTable& table, const CommandLine& line, int id) {
  for (const Conflict& c : table.conflicts) {
    if (c.first == id && line.has(c.second)) return c.second;
    if (c.second == id && line.has(c.first)) return c.first;
  }
  return 0;
}

}  // namespace

bool CommandLine::has(int id) const {
  return std::any_of(given.begin(), given.end(), [id](const GivenOption& g) { return g.id == id; });
}

std::optional<std::string> CommandLine::value(int id) const {
  for (auto g = given.rbegin(); g != given.rend(); ++g)
    if (g->id == id) return g->value;
  return std::nullopt;
}

int CommandLine::last_of(std::initializer_list<int> ids) const {
  for (auto g = given.rbegin(); g != given.rend(); ++g)
    if (std::find(ids.begin(), ids.end(), g->id) != ids.end()) return g->id;
  return 0;
}

CommandLine parse_command_line(const OptionTable& table, int argc, char* const argv[]) {
  // getopt moves the operands behind the options: let it move a copy.
  std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  std::string short_options = ":";  // ':' tells a missing value from an unknown option
  std::vector<option> long_options;
  for (const Option& o : table.options) {
    if (has_letter(o)) {
      short_options += static_cast<char>(o.id);
      if (o.value) short_options += ':';
    }
    long_options.push_back({o.name, o.value ? required_argument : no_argument, nullptr, o.id});
  }
  long_options.push_back({nullptr, 0, nullptr, 0});

  CommandLine line;
  opterr = 0;  // the messages are ours
  optind = 0;  // a fresh scan, also when called again
  for (;;) {
    int c = getopt_long(argc, args.data(), short_options.c_str(), long_options.data(), nullptr);
    if (c == -1) break;
    if (c == '?' || c == ':') {
      int at = optind - 1;
      return usage_error(refusal(table, c, at >= 1 && at < argc ? args[static_cast<size_t>(at)] : ""));
    }
    const Option& o = *find_option(table, c);
    std::string value = o.value ? optarg : "";
    if (o.check)
      if (const char* refused = o.check(value)) return usage_error(filled(refused, {value}));
    if (int other = conflicting(table, line, c))
      return usage_error(filled(message::kOptionsConflict, {long_form(table, other), long_form(table, c)}));
    if (o.run == RunKind::help || o.run == RunKind::version) {
      line.run = o.run;
      return line;
    }
    if (o.run != RunKind::dialogue) line.run = o.run;  // an option of the dialogue leaves the run as it is
    line.given.push_back({c, std::move(value)});
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(args[static_cast<size_t>(i)]);
  for (const Need& n : table.needs)
    if (line.has(n.option) && !line.has(n.needed))
      return usage_error(filled(message::kOptionNeeds, {long_form(table, n.option), long_form(table, n.needed)}));
  if (line.run == RunKind::batch) {
    size_t most = 2;
    for (const GivenOption& g : line.given) most = std::min(most, find_option(table, g.id)->most_operands);
    if (line.operands.size() > most) return usage_error(filled(message::kExtraOperand, {line.operands[most]}));
  }
  return line;
}

std::string help_text(const ProgramId& id, const OptionTable& table) {
  std::string name = id.name;
  std::string text = "Usage: " + name + " [OPTION]... [INPUT [OUTPUT]]\n";
  for (const char* usage : table.other_usages) text += "  or:  " + name + " " + usage + "\n";
  text += id.purpose + std::string(
                           "\n\n"
                           "With no option, " +
                           name +
                           " leads its dialogue; INPUT and OUTPUT, when\n"
                           "given, are the input and output files, and \"-\" is a file name.\n"
                           "With any option but --help and --version there is no dialogue: the text\n"
                           "comes from INPUT, or standard input when it is absent or \"-\", and the\n"
                           "result goes to OUTPUT, or standard output when it is absent or \"-\"\n"
                           "(with -p and no OUTPUT, to the printer only). A file whose name begins\n"
                           "with \"-\" is given as ./-name or after \"--\".\n\n");
  constexpr size_t kHelpColumn = 26;
  for (const Option& o : table.options) {
    if (!o.help) continue;
    std::string left = has_letter(o) ? std::string("  -") + static_cast<char>(o.id) + ", --" : "      --";
    left += o.name;
    if (o.value) left += std::string("=") + o.value;
    left.resize(kHelpColumn - 1 > left.size() ? kHelpColumn - 1 : left.size(), ' ');
    text += left + ' ';
    for (const char* p = o.help; *p; ++p) {
      text += *p;
      if (*p == '\n') text.append(kHelpColumn, ' ');
    }
    text += '\n';
  }
  text +=
      "\nExit status: 0 when the text was done, 1 after a failure while running,\n"
      "2 when the command line cannot run.\n";
  return text;
}

std::string version_text(const ProgramId& id) { return std::string(id.name) + " " + id.version + "\n"; }

std::string try_help_text(const ProgramId& id) { return filled(message::kTryHelp, {id.name}); }
