// Long texts read and coded by several threads, held to the one-thread
// coding: pieces of a few bytes put a piece's edge at every place of texts
// with every kind of line end, backspaces, bytes with no code, Ctrl-Z and
// lines longer than a piece, so each edge case meets every edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "run/batch.hpp"
#include "run/session.hpp"
#include "run_program.hpp"

namespace {

// 'a' and 'b' take other codes at even and odd places, so a wrong place
// in its line shows; with printable_only, byte 1 has no code.
LineCode test_code(bool printable_only, bool crlf) {
  LineCode code;
  for (int b = 0; b < 256; ++b)
    code.even[static_cast<size_t>(b)] = code.odd[static_cast<size_t>(b)] = static_cast<char>(b);
  code.even['a'] = 'x';
  code.odd['a'] = 'X';
  code.even['b'] = 'y';
  code.odd['b'] = 'Y';
  code.printable_only = printable_only;
  code.line_end[0] = '\r';
  code.line_end[1] = '\n';
  code.line_end_size = 2;
  if (!crlf) use_unix_line_ends(code);
  return code;
}

// A text drawn from pieces that matter at an edge: letters, each kind of
// line end, backspaces, a byte with no code, now and then a long line; a
// Ctrl-Z only where asked, two thirds of the way.
std::string draw_text(uint32_t seed, bool ctrl_z) {
  static const char* const kPieces[] = {"a",  "b",        "ab", "c",   "\r\n", "\r",
                                        "\n", "\r\n\r\n", "\b", "a\b", "\x01", "\n\r"};
  uint32_t state = seed;
  auto draw = [&state](uint32_t n) { return ((state = state * 1103515245u + 12345u) >> 16 & 0x7fff) % n; };
  std::string text;
  while (text.size() < 400) {
    if (draw(40) == 0) text += std::string(20 + draw(30), 'a');
    text += kPieces[draw(std::size(kPieces))];
    if (ctrl_z && text.size() >= 260 && text.find('\x1a') == std::string::npos) text += '\x1a';
  }
  if (draw(2) == 0) text += "ab";  // an unfinished last line
  return text;
}

struct Result {
  std::string out, echo;
  size_t left_out = 0;
  bool stopped = false;
  size_t shared = 0;  // bytes the threads coded
};

class SharedCodeTest : public ::testing::Test {
 protected:
  // The file "in" coded by a session of its own, its text shared out in
  // pieces of `piece` bytes read `past` beyond, or not at all.
  Result code_file(const LineCode& code, bool echo, std::optional<SharedCode> shared) {
    Result r;
    // Reads of a few bytes: the one-thread reading between two shared
    // stretches is short, so the stretches meet every place.
    Session s(echo ? LineReader::Echo([&r](std::string_view shown) { r.echo += shown; }) : LineReader::Echo{}, 5);
    if (shared) s.shared_code = std::move(*shared);
    s.input_from_file = true;
    s.input_name = (dir / "in").string();
    s.output_to_file = true;
    s.output_name = (dir / "out").string();
    std::remove(s.output_name.c_str());
    open_batch_streams(s, "", false, false, std::nullopt);
    write_file_text(s, code);
    finish_outputs(s);
    r.out = dir.read("out");
    r.left_out = s.left_out;
    r.stopped = s.file_text.stopped_before_the_end();
    r.shared = s.shared_code.coded_bytes();
    return r;
  }
  TempDir dir;
};

TEST_F(SharedCodeTest, EveryEdgeGivesTheOneThreadCoding) {
  size_t shared = 0, all = 0;
  for (uint32_t seed = 1; seed <= 6; ++seed)
    for (bool ctrl_z : {false, true}) {
      const std::string text = draw_text(seed, ctrl_z);
      dir.write("in", text);
      for (bool printable_only : {false, true})
        for (bool crlf : {true, false})
          for (bool echo : {false, true}) {
            const LineCode code = test_code(printable_only, crlf);
            const Result one = code_file(code, echo, std::nullopt);
            for (size_t piece : {1, 2, 3, 4, 5, 7, 8, 13, 32, 64})
              for (size_t past : {1, 2, 3, 9}) {
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << (ctrl_z ? " with Ctrl-Z" : "") << ", "
                             << (printable_only ? "printable only" : "every byte") << ", " << (crlf ? "CR LF" : "LF")
                             << (echo ? ", echoed" : "") << ", pieces of " << piece << " read " << past << " past");
                const Result many = code_file(code, echo, SharedCode(piece, past, 3));
                ASSERT_EQ(many.out, one.out);
                EXPECT_EQ(many.echo, one.echo);
                EXPECT_EQ(many.left_out, one.left_out);
                EXPECT_EQ(many.stopped, one.stopped);
                shared += many.shared;
                all += text.size();
              }
          }
    }
  // Not a test of nothing: a good part of the texts went through the threads.
  EXPECT_GT(shared, all / 6);
}

}  // namespace
