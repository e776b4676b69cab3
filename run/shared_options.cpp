#include "run/shared_options.hpp"

#include "core/base/messages.hpp"
#include "core/text/coding_path.hpp"

const char* check_file_name(std::string_view value) { return value.empty() ? message::kEmptyFileName : nullptr; }

SharedOptions shared_options(const CommandLine& line) {
  SharedOptions options;
  options.print = line.has(kPrintOption.id) || line.has(kPrinterOption.id);
  options.queue = line.value(kPrinterOption.id);
  options.unix_text = line.has(kUnixTextOption.id);
  return options;
}

const char* check_coding_path(std::string_view name) {
  std::optional<CodingPath> path = coding_path_named(name);
  if (!path) return message::kUnknownCodingPath;
  return machine_has(*path) ? nullptr : message::kNoSuchCodingPath;
}

void use_coding_path(const CommandLine& line) {
  if (std::optional<std::string> name = line.value(kCodingPathId)) force_coding_path(*coding_path_named(*name));
}
