#include "line_reader.hpp"

bool read_file_line(InputStream& in, std::string& line, std::string& echo) {
  echo.clear();
  return collect_line(
      [&in] {
        int c = in.get();
        return c == 26 ? -1 : c;
      },
      [&echo](char c) { echo += c; }, line);
}
