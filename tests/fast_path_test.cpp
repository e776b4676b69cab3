// The line loop's fast paths against the plain rules, on texts whose special
// bytes fall at and around every boundary the fast paths work in: the 8-byte
// word, the 64-byte block and the read buffer, small or of the usual size.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/text/line_code.hpp"
#include "core/text/line_reader.hpp"
#include "tests/line_programs.hpp"
#include "tests/oracles/text_model.hpp"

namespace {

struct ReadRun {
  std::string bytes;
  size_t most_line_ends;
};

struct Read {
  std::vector<ReadRun> runs;  // as the reader handed them out
  std::string console;        // the echo
  bool stopped_early = false;
};

// Opens in on a file that holds text, gone from its folder once open.
void open_as_file(const std::string& text, InputStream& in) {
  char name[] = "/tmp/fast_path_XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
  EXPECT_TRUE(in.open(name));
  ::unlink(name);
}

// A text as a file, read as the line loop reads it.
Read read_text(const std::string& text, size_t buffer_size = InputStream::kReadSize) {
  InputStream in(buffer_size);
  open_as_file(text, in);
  Read read;
  LineReader reader(in, [&read](std::string_view shown) { read.console += shown; });
  LineRun got;
  while (reader.next(got)) read.runs.push_back({std::string(got.bytes), got.most_line_ends});
  read.stopped_early = reader.stopped_before_the_end();
  EXPECT_FALSE(in.read_failed());
  return read;
}

// A text as a file, read as the programs read it: each run coded as it
// comes, the coding pass meeting the editing bytes itself and, with a
// console, making the echo (as in the dialogue; batch mode echoes nothing).
std::string coded_in_one_pass(const std::string& text, size_t buffer_size, const LineCode& code, size_t& left_out,
                              std::string* console = nullptr, bool* stopped_early = nullptr) {
  InputStream in(buffer_size);
  open_as_file(text, in);
  LineReader::Echo echo;
  if (console) echo = [console](std::string_view shown) { *console += shown; };
  LineReader reader(in, echo, true);
  if (code.line_ends_as_they_stand) reader.keep_line_ends();  // as read_coded has it
  LineRun run;
  std::string coded;
  left_out = 0;
  while (reader.next(run)) {
    EXPECT_TRUE(console || !run.echo_from_code);
    std::vector<char> out(coded_room(run.bytes.size(), run.most_line_ends));
    std::vector<char> shown(echo_room(run.bytes.size(), run.most_line_ends));
    Coded c = code_lines(code, run.bytes, out.data(), run.echo_from_code ? shown.data() : nullptr);
    EXPECT_LE(c.size + 8, out.size());
    EXPECT_LE(c.taken, run.bytes.size());
    reader.took(c.taken);
    if (run.echo_from_code) {
      EXPECT_LE(c.echo_size + 8, shown.size());
      reader.show_echo({shown.data(), c.echo_size});
    }
    coded.append(out.data(), c.size);
    left_out += c.left_out;
  }
  EXPECT_FALSE(in.read_failed());
  if (stopped_early) *stopped_early = reader.stopped_before_the_end();
  return coded;
}

// Printable lines of varied lengths, each ended by line_end, with one special
// piece at offset.
std::string edge_text(size_t size, size_t offset, const std::string& piece, const std::string& line_end) {
  std::string text;
  for (size_t line = 0; text.size() < size; ++line) {
    for (size_t i = 0; i < 20 + line * 7 % 61; ++i) text += static_cast<char>(32 + (line + i * 5) % 95);
    text += line_end;
  }
  text.resize(size);
  return text.insert(std::min(offset, text.size()), piece) + line_end;
}

const std::string kPieces[] = {"\r\n",
                               "\r",
                               "\n",
                               "\r\r\n",
                               "\r\n\n",
                               "\n\n",
                               "\n\r",
                               "\r\r",
                               "\b",
                               "\b\b\r\n",
                               "\r\b\n",
                               "\b\n",
                               "\x1a",
                               "\x1a\n",
                               "\r\x1a",
                               "\t",
                               std::string(1, '\0'),
                               "\x7f\x80\xff"};
const std::string kLineEnds[] = {"\r\n", "\n", "\r"};

// Around the edges of words, blocks and the usual read buffer.
std::vector<std::string> edge_texts() {
  const size_t buffer = InputStream::kReadSize;
  const size_t offsets[] = {0, 1, 6, 7, 8, 9, 63, 64, 65, 128, buffer - 2, buffer - 1, buffer, buffer + 1};
  std::vector<std::string> texts;
  for (const std::string& line_end : kLineEnds)
    for (const std::string& piece : kPieces)
      for (size_t offset : offsets)
        texts.push_back(edge_text(offset < 200 ? 300 : buffer + 300, offset, piece, line_end));
  return texts;
}

// Short texts, read with small buffers so that every piece falls across reads.
std::vector<std::string> short_texts() {
  std::vector<std::string> texts;
  for (const std::string& line_end : kLineEnds)
    for (const std::string& piece : kPieces)
      for (size_t offset : {0, 1, 5, 17, 40}) texts.push_back(edge_text(60, offset, piece, line_end));
  return texts;
}

// The lines of the runs, each on its own: every run is whole lines under the
// same rules, which the model splits as it splits a file.
std::vector<std::string> lines_of(const Read& read) {
  std::vector<std::string> lines;
  for (const ReadRun& run : read.runs) {
    ModelText split = model_text(run.bytes);
    EXPECT_FALSE(split.lines.empty());
    EXPECT_GE(run.most_line_ends, split.lines.size());
    for (const ModelLine& m : split.lines) lines.push_back(m.line);
  }
  return lines;
}

void expect_read_as_the_model(const std::string& text, size_t buffer_size) {
  SCOPED_TRACE(testing::Message() << text.size() << " bytes, read " << buffer_size << " at a time");
  Read read = read_text(text, buffer_size);
  ModelText model = model_text(text);
  std::vector<std::string> want;
  for (const ModelLine& m : model.lines) want.push_back(m.line);
  ASSERT_TRUE(lines_of(read) == want) << read.runs.size() << " runs";
  ASSERT_TRUE(read.console == model.console);
  ASSERT_EQ(read.stopped_early, model.stopped_early);
}

TEST(FastPaths, ReadAsThePlainRules) {
  for (const std::string& text : edge_texts()) expect_read_as_the_model(text, InputStream::kReadSize);
  for (const std::string& text : short_texts())
    for (size_t buffer_size : {1, 2, 3, 7, 64}) expect_read_as_the_model(text, buffer_size);
}

// Each program's code of the runs a text is read in, a byte at a time and on
// every coding path the machine has, against the plain rule of each line the
// model finds.
TEST(FastPaths, CodingRunsMatchesThePlainRules) {
  // The dialogue's line ends, as the model gives them.
  std::vector<LineProgram> programs = line_programs();
  programs.resize(3);
  std::vector<std::string> texts = edge_texts();
  for (const std::string& text : short_texts()) texts.push_back(text);

  // Each program's code on every path the machine has: the plain loop with
  // its pair table, and each vector loop.
  std::vector<std::vector<LineCode>> prepared;
  for (const LineProgram& program : programs) {
    prepared.emplace_back();
    for (CodingPath path : kCodingPaths) {
      if (!machine_has(path)) continue;
      prepared.back().push_back(program.code);
      prepare_coding(prepared.back().back(), path);
    }
  }
  for (const std::string& text : texts) {
    ModelText model = model_text(text);
    Read read = read_text(text, text.size() < 1000 ? 3 : InputStream::kReadSize);
    for (size_t i = 0; i < std::size(programs); ++i) {
      const LineProgram& program = programs[i];
      SCOPED_TRACE(program.name);
      std::string plain;
      size_t left_out = 0;
      for (const ModelLine& m : model.lines) {
        const std::string bytes = m.line.substr(0, m.line.size() - 1);  // its CR left off
        plain += program.plain(bytes);
        if (program.code.printable_only)
          for (char c : bytes) left_out += !is_printable(static_cast<unsigned char>(c));
      }
      std::vector<const LineCode*> codes{&program.code};
      for (const LineCode& code : prepared[i]) codes.push_back(&code);
      for (const LineCode* code : codes) {
        SCOPED_TRACE(code == &program.code ? "a byte at a time" : coding_path_name(code->path));
        std::string coded;
        size_t counted = 0;
        for (const ReadRun& run : read.runs) {
          std::vector<char> out(coded_room(run.bytes.size(), run.most_line_ends));
          Coded c = code_lines(*code, run.bytes, out.data());
          ASSERT_LE(c.size + 8, out.size());
          coded.append(out.data(), c.size);
          counted += c.left_out;
        }
        ASSERT_TRUE(coded == plain) << text.size() << " bytes";
        ASSERT_EQ(counted, left_out);
        const size_t buffer_size = text.size() < 1000 ? 3 : InputStream::kReadSize;
        size_t one_pass_left_out = 0;
        ASSERT_TRUE(coded_in_one_pass(text, buffer_size, *code, one_pass_left_out) == plain)
            << text.size() << " bytes, nothing echoed";
        ASSERT_EQ(one_pass_left_out, left_out);
        std::string console;
        ASSERT_TRUE(coded_in_one_pass(text, buffer_size, *code, one_pass_left_out, &console) == plain)
            << text.size() << " bytes, echoed by the coding pass";
        ASSERT_TRUE(console == model.console) << text.size() << " bytes, echoed by the coding pass";
        ASSERT_EQ(one_pass_left_out, left_out);
      }
    }
  }
}

// The text read and coded so that each line end stays as it stood, at every
// cut of the reads, and on whatever path the code is prepared for.
std::string kept_in_one_pass(const std::string& text, size_t buffer_size, CodingPath path,
                             bool* stopped_early = nullptr) {
  LineCode code = text_as_it_stands_code();
  prepare_coding(code, path);
  size_t left_out = 0;
  std::string kept = coded_in_one_pass(text, buffer_size, code, left_out, nullptr, stopped_early);
  EXPECT_EQ(left_out, 0u);
  return kept;
}

TEST(FastPaths, LineEndsAsTheyStoodAtEveryCutOfTheReads) {
  struct Case {
    std::string text;
    std::string read;  // as stated by the rules, not by the code
    bool stopped_early;
  };
  const Case cases[] = {
      {"AB\r\nCD\nEF\rGH", "AB\r\nCD\nEF\rGH", false},  // each kind of line end; the last line has none
      {"\r\n\r\n\n\r", "\r\n\r\n\n\r", false},          // empty lines only
      {"ABX\bC\r\n\bD\r\n", "ABC\r\nD\r\n", false},     // a backspace takes the byte before, not a line end
      {"A\b\b\bB\n", "B\n", false},                     // more backspaces than bytes
      {"AB\r\nCD\x1a"
       "EF\r\n",
       "AB\r\nCD", true},               // a Ctrl-Z ends the text; more follows
      {"AB\r\n\x1a", "AB\r\n", false},  // a Ctrl-Z last: nothing follows
      {"", "", false},
      {"\xE2\x80\x99Hi\t\x01\xff\r\n", "\xE2\x80\x99Hi\t\x01\xff\r\n", false},  // every other byte as it is
      {"A\b\r\nB\r\b\nC\x1a\n", "\r\nB\r\nC", true},                            // edited lines end as they stood
  };
  for (const Case& c : cases)
    for (size_t buffer : {1, 2, 3, 5, 64}) {
      bool stopped_early = false;
      EXPECT_EQ(kept_in_one_pass(c.text, buffer, CodingPath::plain, &stopped_early), c.read) << "buffer " << buffer;
      EXPECT_EQ(stopped_early, c.stopped_early) << "buffer " << buffer;
    }
  // Special bytes at every edge the reader and the loops work in, with a
  // vector path asked for: the avx2 loop codes them, the plain loop in place
  // of the others.
  for (CodingPath path : kCodingPaths) {
    if (!machine_has(path)) continue;
    SCOPED_TRACE(coding_path_name(path));
    for (const std::string& text : edge_texts())
      ASSERT_TRUE(kept_in_one_pass(text, InputStream::kReadSize, path) == model_kept_text(text))
          << text.size() << " bytes";
    for (const std::string& text : short_texts())
      for (size_t buffer : {1, 2, 3, 7})
        ASSERT_TRUE(kept_in_one_pass(text, buffer, path) == model_kept_text(text))
            << text.size() << " bytes, read " << buffer << " at a time";
  }
}

}  // namespace
