#pragma once
// The options both programs take: where the result goes, its line ends,
// the help and the version. Each program lists them in its own table.
#include <optional>
#include <string>
#include <string_view>

#include "core/base/options.hpp"

inline constexpr Option kPrintOption = {'p', "print", nullptr, "also print the result; with no OUTPUT, only print it"};
inline constexpr Option kPrinterOption = {'P', "printer", "QUEUE", "print on the printer queue QUEUE (implies -p)"};
inline constexpr Option kUnixTextOption = {'u', "unix-text", nullptr, "write LF line ends and no Ctrl-Z at the end"};
inline constexpr Option kHelpOption = {'h', "help", nullptr, "show this help and exit", RunKind::help};
// Hidden, for the tests: the coding loop to use, in the dialogue or batch mode.
inline constexpr int kCodingPathId = kLongOnly + 100;
const char* check_coding_path(std::string_view name);
inline constexpr Option kCodingPathOption = {kCodingPathId, "coding-path",     "NAME",
                                             nullptr,       RunKind::dialogue, check_coding_path};
inline constexpr Option kVersionOption = {'V', "version", nullptr, "show the version and exit", RunKind::version};

// An option's FILE, refused when empty: no file has that name.
const char* check_file_name(std::string_view value);

// What the shared options ask of a batch run.
struct SharedOptions {
  bool print = false;                // -p, or -P: the result goes to the printer too
  std::optional<std::string> queue;  // -P: the printer queue; else the spooler's choice
  bool unix_text = false;            // -u: LF line ends, no end marker in the file
};

SharedOptions shared_options(const CommandLine& line);
// Forces the coding loop that --coding-path names, when it was given.
void use_coding_path(const CommandLine& line);
