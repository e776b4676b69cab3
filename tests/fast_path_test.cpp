// The line loop's fast paths against the plain rules, on texts whose special
// bytes fall at and around every boundary the fast paths work in: the 8-byte
// word, the 64-byte block and the read buffer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cryptogram.hpp"
#include "encoder.hpp"
#include "line_reader.hpp"

namespace {

struct Read {
  std::vector<std::string> lines;  // each through its CR
  std::string console;             // every echo, each followed by the line end shown
  bool operator==(const Read&) const = default;
};

// A text as a file, read by the run reader or line by line.
Read read_text(const std::string& text, bool runs) {
  char name[] = "/tmp/fast_path_XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
  InputStream in;
  EXPECT_TRUE(in.open(name));
  ::unlink(name);
  Read read;
  FileLine got;
  while (runs ? next_file_lines(in, got) : next_file_line(in, got)) {
    read.console += std::string(got.echo) + "\n";
    std::string_view rest = got.text;
    for (size_t cr; (cr = rest.find('\r')) + 1 < rest.size(); rest.remove_prefix(cr + 2))
      read.lines.emplace_back(rest.substr(0, cr + 1));
    read.lines.emplace_back(rest);
  }
  read.console += got.echo;
  return read;
}

// Printable CR LF lines of varied lengths, with one special piece at offset.
std::string edge_text(size_t size, size_t offset, const std::string& piece) {
  std::string text;
  for (size_t line = 0; text.size() < size; ++line) {
    for (size_t i = 0; i < 20 + line * 7 % 61; ++i) text += static_cast<char>(32 + (line + i * 5) % 95);
    text += "\r\n";
  }
  text.resize(size);
  return text.insert(std::min(offset, text.size()), piece) + "\r\n";
}

std::vector<std::string> edge_texts() {
  const std::string pieces[] = {"\r\n", "\r", "\n", "\r\r\n", "\r\n\n", "\b", "\b\b\r\n", "\x1a",
                                "\t", std::string(1, '\0'), "\x7f\x80\xff", "\n\r"};
  const size_t buffer = 1 << 18;  // the input stream's read size
  const size_t offsets[] = {0, 1, 6, 7, 8, 9, 63, 64, 65, 128, buffer - 2, buffer - 1, buffer, buffer + 1};
  std::vector<std::string> texts;
  for (const std::string& piece : pieces)
    for (size_t offset : offsets) texts.push_back(edge_text(offset < 200 ? 300 : buffer + 300, offset, piece));
  return texts;
}

TEST(FastPaths, RunsReadAsLineByLine) {
  for (const std::string& text : edge_texts()) {
    Read runs = read_text(text, true), lines = read_text(text, false);
    ASSERT_TRUE(runs == lines) << "text of " << text.size() << " bytes, " << runs.lines.size()
                               << " lines against " << lines.lines.size();
  }
}

// Each program's code of the lines a text holds, as one run and line by line,
// with and without the pair table, against the plain rule of each line.
TEST(FastPaths, CodingRunsMatchesThePlainRules) {
  RandomGenerator rng;
  rng.seed_random(1234);
  EncoderTables tables;
  build_encoder_tables(rng, tables);
  LetterMap letters{};
  build_letter_map(rng, letters);
  struct Program {
    const char* name;
    LineCode code;
    std::string (*plain)(const EncoderTables&, const LetterMap&, const std::string& line);
  };
  Program programs[] = {
      {"encode", make_line_code(tables, false),
       [](const EncoderTables& t, const LetterMap&, const std::string& line) {
         std::string out;
         translate_line(t, false, line, out);
         return out;
       }},
      {"decode", make_line_code(tables, true),
       [](const EncoderTables& t, const LetterMap&, const std::string& line) {
         std::string out;
         translate_line(t, true, line, out);
         return out;
       }},
      {"cryptogram", {}, [](const EncoderTables&, const LetterMap& m, const std::string& line) {
         std::string out;
         translate_letters(m, line + "\n\n", out);
         return out;
       }},
  };
  std::string every_byte, mapped;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  translate_letters(letters, every_byte, mapped);
  std::copy(mapped.begin(), mapped.end(), programs[2].code.even.begin());
  programs[2].code.odd = programs[2].code.even;
  programs[2].code.after_cr[0] = programs[2].code.after_cr[1] = '\n';

  for (Program& program : programs) {
    SCOPED_TRACE(program.name);
    LineCode paired = program.code;
    build_pairs(paired);
    for (const std::string& text : edge_texts()) {
      std::vector<std::string> lines = read_text(text, false).lines;
      std::string run, plain;
      for (const std::string& line : lines) {
        run += (run.empty() ? "" : "\n") + line;
        plain += program.plain(tables, letters, line);
      }
      for (const LineCode* code : {&program.code, &paired}) {
        std::vector<char> out(coded_room(run.size()));
        ASSERT_EQ(std::string(out.data(), code_lines(*code, run, out.data())), plain);
      }
    }
  }
}

}  // namespace
