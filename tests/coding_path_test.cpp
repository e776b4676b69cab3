// Every coding loop this machine has against the rule a byte at a time, on
// runs of lines of every length around the vector step, each run in a heap
// block of its exact size and coded (and echoed) into exactly the room it is
// promised, so that a load or store past either shows under AddressSanitizer.
#include "core/text/coding_path.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/text/line_code.hpp"
#include "core/text/text_bytes.hpp"
#include "tests/line_programs.hpp"
#include "tests/oracles/text_model.hpp"

namespace {

// The paths compared, each with its own copy of the code; the plain loop
// both with and without its pair table.
using Paths = std::vector<std::pair<std::string, LineCode>>;
Paths paths_of(const LineCode& code) {
  Paths paths{{"plain, a byte at a time", code}};
  for (CodingPath path : kCodingPaths) {
    if (!machine_has(path)) continue;
    LineCode prepared = code;
    prepare_coding(prepared, path);
    paths.emplace_back(coding_path_name(path), std::move(prepared));
  }
  return paths;
}

// Each program with its paths, made once: a pair table takes a while to fill.
const std::vector<std::pair<LineProgram, Paths>>& programs() {
  static const std::vector<std::pair<LineProgram, Paths>> all = [] {
    std::vector<std::pair<LineProgram, Paths>> made;
    for (LineProgram& program : line_programs()) {
      Paths paths = paths_of(program.code);
      made.emplace_back(std::move(program), std::move(paths));
    }
    return made;
  }();
  return all;
}

struct Line {
  std::string bytes;  // without its line end
  std::string end;    // CR, LF or CR LF
};

// The run's bytes in a block of their own size, coded into just the room
// coded_room gives; the whole run must be taken.
std::string coded(const LineCode& code, const std::string& run, size_t line_ends, size_t& left_out,
                  size_t* taken = nullptr, std::string* echo = nullptr) {
  std::unique_ptr<char[]> in(new char[run.size()]);
  std::copy(run.begin(), run.end(), in.get());
  const size_t room = coded_room(run.size(), line_ends);
  std::unique_ptr<char[]> out(new char[room]);
  const size_t shown_room = echo_room(run.size(), line_ends);
  std::unique_ptr<char[]> shown(echo ? new char[shown_room] : nullptr);
  Coded c = code_lines(code, std::string_view(in.get(), run.size()), out.get(), shown.get());
  EXPECT_LE(c.size + 8, room);
  if (echo) {
    EXPECT_LE(c.echo_size + 8, shown_room);
    *echo = std::string(shown.get(), c.echo_size);
  }
  if (taken)
    *taken = c.taken;
  else
    EXPECT_EQ(c.taken, run.size());
  left_out = c.left_out;
  return std::string(out.get(), c.size);
}

// The lines' backspaces applied by the editing rules (the model's).
std::string edited(const std::string& bytes) {
  ModelText model = model_text(bytes + "\r");
  return model.lines.empty() ? std::string() : model.lines[0].line.substr(0, model.lines[0].line.size() - 1);
}

void expect_paths_agree(const std::vector<Line>& lines, bool last_unended) {
  std::string run;
  for (size_t i = 0; i < lines.size(); ++i) {
    run += lines[i].bytes;
    if (!(last_unended && i + 1 == lines.size())) run += lines[i].end;
  }
  // The echo: every byte but the backspaces, each line end made CR LF.
  std::string want_echo;
  for (size_t i = 0; i < lines.size(); ++i) {
    for (char c : lines[i].bytes)
      if (c != kBackspace) want_echo += c;
    if (!(last_unended && i + 1 == lines.size())) want_echo += "\r\n";
  }
  for (const auto& [program, paths] : programs()) {
    std::string want;
    size_t want_left_out = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string line = program.plain(edited(lines[i].bytes));
      if (last_unended && i + 1 == lines.size())  // no line end: none is written
        line.resize(line.size() - program.code.line_end_size);
      want += line;
      if (program.code.printable_only)
        for (char c : edited(lines[i].bytes)) want_left_out += !is_printable(static_cast<unsigned char>(c));
    }
    for (const auto& [name, code] : paths) {
      size_t left_out = 0;
      ASSERT_TRUE(coded(code, run, lines.size(), left_out) == want)
          << program.name << " on the " << name << " path, run of " << run.size() << " bytes";
      ASSERT_EQ(left_out, want_left_out) << program.name << " on the " << name << " path";
      std::string echo;
      ASSERT_TRUE(coded(code, run, lines.size(), left_out, nullptr, &echo) == want)
          << program.name << " on the " << name << " path, with its echo";
      ASSERT_TRUE(echo == want_echo) << program.name << " on the " << name << " path";
    }
  }
}

// Printable bytes, and the bytes with no code at the places given.
std::string line_of(size_t length, size_t seed, const std::vector<size_t>& unprintable_at = {}) {
  std::string line;
  for (size_t i = 0; i < length; ++i) line += static_cast<char>(32 + (seed * 31 + i * 7) % 95);
  const char no_code[] = {'\t', '\x7f', '\x80', '\xff', '\0', '\x1b'};
  for (size_t at : unprintable_at)
    if (at < line.size()) line[at] = no_code[(at + seed) % sizeof no_code];
  return line;
}

TEST(CodingPaths, TheMachinesPathsAreNamed) {
  std::string compared = "plain";
  for (CodingPath path : kCodingPaths)
    if (path != CodingPath::plain && machine_has(path)) compared += std::string(" ") + coding_path_name(path);
  std::cout << "coding paths compared with the plain loop: " << compared << "\n";
  RecordProperty("coding_paths", compared);
  EXPECT_TRUE(machine_has(CodingPath::plain));
  for (CodingPath path : kCodingPaths) EXPECT_EQ(coding_path_named(coding_path_name(path)), path);
  EXPECT_FALSE(coding_path_named("avx9000"));
}

// One line of every length up to three vector steps and past, with each
// line end, alone in its run and after a line that leaves the output odd.
TEST(CodingPaths, LinesOfEveryLengthAroundTheStep) {
  for (const char* end : {"\r\n", "\n", "\r"})
    for (size_t length = 0; length <= 200; ++length) {
      SCOPED_TRACE(testing::Message() << "length " << length << ", end "
                                      << (end[0] == '\n' ? "LF"
                                          : end[1]       ? "CR LF"
                                                         : "CR"));
      expect_paths_agree({{line_of(length, length), end}}, false);
      expect_paths_agree({{line_of(length, length), end}}, true);
      expect_paths_agree({{line_of(3, 1), end}, {line_of(length, length), end}, {"x", end}}, false);
    }
}

// Bytes with no code at every place of the first two steps, alone and in
// pairs, so that the parity after them is each way; and runs of them.
TEST(CodingPaths, BytesWithNoCodeAtEveryPlace) {
  for (size_t at = 0; at < 140; ++at) {
    SCOPED_TRACE(testing::Message() << "at " << at);
    expect_paths_agree({{line_of(150, at, {at}), "\r\n"}, {line_of(70, at, {0, at}), "\n"}}, false);
    expect_paths_agree({{line_of(150, at, {at, at + 1}), "\r"}, {line_of(10, at), "\r\n"}}, false);
    std::vector<size_t> many;
    for (size_t k = at; k < at + 70; ++k) many.push_back(k);
    expect_paths_agree({{line_of(150, at, many), "\r\n"}}, true);
  }
}

// Long runs of bytes with no code (NUL bytes alone, and mixed kinds), over
// several steps and pages, from each parity and step offset, ending a line,
// ending the text and between printable bytes: each path leaves them all out
// as the plain loop does.
TEST(CodingPaths, LongRunsOfBytesWithNoCode) {
  for (size_t length : {63, 64, 65, 128, 129, 4097, 9000})
    for (size_t before : {0, 1, 2, 63}) {
      SCOPED_TRACE(testing::Message() << length << " after " << before);
      const std::string nul = std::string(before, 'k') + std::string(length, '\0');
      std::vector<size_t> places;
      for (size_t k = before; k < before + length; ++k) places.push_back(k);
      const std::string mixed = line_of(before + length, length, places);
      for (const std::string& run : {nul, mixed}) {
        expect_paths_agree({{run, "\r\n"}, {run + line_of(70, before), "\n"}, {run, "\r"}}, true);
        expect_paths_agree({{line_of(before + 1, before), "\r\n"}, {run + "x" + run, "\r\n"}}, false);
      }
    }
}

// Line ends that fall on and around the step's edges, the pair of a CR LF
// split across two steps among them, and empty lines in a row.
TEST(CodingPaths, LineEndsAtTheStepsEdges) {
  for (const char* end : {"\r\n", "\n", "\r"})
    for (size_t first = 58; first <= 70; ++first)
      for (size_t gap : {0, 1, 2, 3, 61, 62, 63, 64, 65}) {
        SCOPED_TRACE(testing::Message() << first << " then " << gap);
        std::vector<Line> lines{{line_of(first, first), end}, {line_of(gap, gap), end}};
        for (int k = 0; k < 5; ++k) lines.push_back({"", end});
        lines.push_back({line_of(129, gap), "\r\n"});
        expect_paths_agree(lines, false);
        expect_paths_agree(lines, true);
      }
}

// Backspaces at every place of the first two steps, alone, in a row and
// more than the line holds: the coding pass takes each back where the line
// so far was all written.
TEST(CodingPaths, BackspacesAtEveryPlace) {
  for (size_t at = 0; at < 140; ++at) {
    SCOPED_TRACE(testing::Message() << "at " << at);
    const std::string line = line_of(150, at);
    auto with = [&](const std::string& backspaces) { return line.substr(0, at) + backspaces + line.substr(at); };
    const std::string one = with("\b"), three = with("\b\b\b"), many = with(std::string(at + 2, '\b'));
    expect_paths_agree({{one, "\r\n"}, {three, "\n"}, {many, "\r"}, {"\b" + one, "\r\n"}}, false);
  }
}

// Two maps that code every byte, and differently at each place (the
// programs' own leave most bytes alone, or take one map at both places):
// every byte at each parity, the high ones among low ones and alone, and
// backspaces, which start a step at an odd place where every byte is written.
// Held to the rule itself: each byte through the map of its place, a
// backspace taking back the line's last byte.
TEST(CodingPaths, EveryByteThroughTwoMaps) {
  std::mt19937 generator(35);
  LineCode code;
  for (size_t b = 0; b < 256; ++b) {
    code.even[b] = static_cast<char>(generator());
    code.odd[b] = static_cast<char>(code.even[b] ^ (1 + generator() % 255));
  }
  code.line_end[0] = kReturn;
  code.line_end[1] = kLineFeed;
  code.line_end_size = 2;
  const Paths paths = paths_of(code);
  for (int round = 0; round < 400; ++round) {
    const int highs = round % 4;  // in 4: none, some, most, all of them from 128 on
    std::string run, want;
    size_t line_ends = 0;
    for (int l = 0; l < 8; ++l) {
      std::string line;  // its code so far
      for (size_t n = generator() % 100; n > 0; --n) {
        char c = static_cast<char>(generator() % 4 < static_cast<unsigned>(highs) ? 128 + generator() % 128
                                                                                  : generator() % 128);
        if (c == kCtrlZ || c == kReturn || c == kLineFeed || (c == kBackspace && generator() % 2)) c = 'a';
        if (generator() % 40 == 0) c = kBackspace;
        run += c;
        if (c != kBackspace)
          line += (line.size() % 2 ? code.odd : code.even)[static_cast<unsigned char>(c)];
        else if (!line.empty())
          line.pop_back();
      }
      want += line + "\r\n";
      run += l % 3 == 0 ? "\r" : l % 3 == 1 ? "\r\n" : "\n";  // a CR alone, then never an LF
      ++line_ends;
    }
    for (const auto& [name, prepared] : paths) {
      size_t left_out = 0;
      ASSERT_TRUE(coded(prepared, run, line_ends, left_out) == want) << name << ", round " << round;
      ASSERT_EQ(left_out, 0u) << name;
    }
  }
}

// A Ctrl-Z, or a backspace after a byte left out, stops the coding at the
// start of its line: the lines before it are taken and coded, on every path.
TEST(CodingPaths, StopsAtTheLineOfACtrlZOrABackspaceAfterAByteLeftOut) {
  for (const auto& [program, paths] : programs())
    for (size_t before = 0; before < 140; before += 3)
      for (const std::string& stop : {std::string("\x1a"), std::string("\t\b"), std::string("\x80x\b")}) {
        const std::string first = line_of(before, before);
        const std::string stopped = line_of(100, before);
        const std::string run =
            first + "\r\n" + stopped.substr(0, before % 80) + stop + stopped.substr(before % 80) + "\r\n" + "tail\r\n";
        const bool stops = program.code.printable_only || stop == "\x1a";
        SCOPED_TRACE(testing::Message() << program.name << ", " << before << " before");
        for (const auto& [name, code] : paths) {
          size_t left_out = 0, taken = 0;
          std::string got = coded(code, run, 3, left_out, &taken);
          if (stops) {
            ASSERT_EQ(taken, first.size() + 2) << name;
            ASSERT_TRUE(got == program.plain(first)) << name;
            ASSERT_EQ(left_out, 0u) << name;
          } else {  // every byte is written: the backspace takes back the one before it
            ASSERT_EQ(taken, run.size()) << name;
          }
        }
      }
}

}  // namespace
