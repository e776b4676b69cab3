#include "core/base/messages.hpp"

#include <cstring>

#include "core/text/render.hpp"

std::string filled(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string text;
  const std::string_view* next = values.begin();
  for (size_t at; next != values.end() && (at = format.find("%s")) != std::string_view::npos; ++next) {
    text.append(format.substr(0, at)).append(shown_safely(*next));
    format.remove_prefix(at + 2);
  }
  return text.append(format);
}

std::string reason(int error) {
  if (error == 0) return {};
  return filled(message::kReason, {std::strerror(error)});
}
