#pragma once
// The streams of one run and what the dialogue and batch mode both do with
// them: the same-file rule, coding and writing the text, the end, the aborts.
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "line_code.hpp"
#include "line_reader.hpp"
#include "streams.hpp"

struct Session {
  bool output_to_file = false;     // the result goes to output_stream
  bool output_to_printer = false;  // the result goes to printer_stream
  bool input_from_file = false;    // the text comes from input_stream, else the keyboard
  bool file_end_marker = true;     // the file ends with Ctrl-Z (not in Unix text)
  std::string output_name;         // as given or typed, any length
  std::string input_name;
  OutputStream output_stream;
  OutputStream printer_stream;
  InputStream input_stream;
  FileLine file_line;              // the input file's current line
  std::vector<char> coded;         // the coded text, while both outputs take it in turns
};

// The run's session: an abort from here on lets the outputs deliver what they hold.
Session& start_session();

// The message, its "%s" replaced by name, then the abort (status 1).
[[noreturn]] void abort_with(std::string_view format, std::string_view name = {});
// Aborts when the stream has failed, naming it.
void check_write(const OutputStream& stream, std::string_view name);
bool same_regular_file(const struct stat& a, const struct stat& b);

// The next text from the input file: one line, or a run of lines joined by
// the LF after each CR; echoed when echo is set. False at the end of the text.
bool read_file_text(Session& s, std::string_view& text, bool echo);
// Codes the text (lines as the line reader gives them) and writes it to each output.
void write_text(Session& s, const LineCode& code, std::string_view text);
// The end of the text: the end markers, the outputs closed, status 0.
[[noreturn]] void finish(Session& s);
