/*
 * Drives the two programs through a pseudo-terminal for the tests, and checks what they leave on
 * the screen. The opening helpers nest: reaching the question goes through the line entry, the
 * banner and the running display, each waiting for the expected text before the next key. What
 * differs between the programs sits in two constant records. A piped run with scripted keys
 * supplies the output that a typed run is compared with.
 */
#include "terminal_flows.hpp"

#include <vterm.h>

#include <chrono>
#include <string>
#include <thread>

using namespace std::chrono_literals;

// The header's extern declaration gives this const object external linkage; without it a
// namespace-scope const would be local to this file.
const Flavour kTanglenote = {
    "tanglenote", TANGLENOTE_PATH, "TANGLENOTE", "", "Enter your encode/decode key number", "encode (E), or decode (D)",
    "en",         "e1234\rn"};
const Flavour kTangleword = {"tangleword",
                             TANGLEWORD_PATH,
                             "TANGLEWORD",
                             "R",
                             "Enter any number less than 32768",
                             "print the cryptogram also",
                             "n",
                             "n"};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the record's
// raw bytes.
void PrintTo(const Flavour& f, std::ostream* os) { *os << f.name; }

// GoogleTest puts this in the test's name, so each name must be unique and hold only letters,
// digits and underscores.
std::string flavour_name(const ::testing::TestParamInfo<Flavour>& info) { return info.param.name; }

// The opening screens, up to the start page's running display.
void start_display(PtySession& s) {
  ASSERT_TRUE(s.wait_for("Press any key to continue. ")) << s.screen();
  s.type("a");
  ASSERT_TRUE(s.wait_for("PRESS ANY KEY TO START")) << s.screen();
  s.type("b");
  // The display's keys are read one at a time, so wait until line mode is off.
  ASSERT_TRUE(s.wait_for_canonical(false));
  std::this_thread::sleep_for(50ms);  // let the display draw a while
}

void open_to_banner(PtySession& s, const Flavour& f) {
  ASSERT_NO_FATAL_FAILURE(start_display(s));
  s.type("*");
  ASSERT_TRUE(s.wait_for(f.banner)) << s.screen();
}

void reach_line_entry(PtySession& s, const Flavour& f) {
  ASSERT_NO_FATAL_FAILURE(open_to_banner(s, f));
  s.type(f.to_line);
  ASSERT_TRUE(s.wait_for(f.line_prompt)) << s.screen();
  // The prompt's text alone does not show that the terminal has switched to line mode.
  ASSERT_TRUE(s.wait_for_line_entry()) << "the line entry is not in line mode";
}

void reach_question(PtySession& s, const Flavour& f) {
  ASSERT_NO_FATAL_FAILURE(reach_line_entry(s, f));
  s.type("1234\r");
  ASSERT_TRUE(s.wait_for(f.question)) << s.screen();
}

// The dialogue of tanglenote with no arguments up to the input question,
// encoding with key 1234 into out.enc and not printing.
void answer_up_to_input_question(PtySession& s) {
  ASSERT_NO_FATAL_FAILURE(reach_question(s, kTanglenote));
  s.type("e");
  ASSERT_TRUE(s.wait_for("Type the key number again to confirm it.")) << s.screen();
  s.type("1234\r");
  ASSERT_TRUE(s.wait_for("to put the encoded message in a file? (Y or N) ")) << s.screen();
  s.type("y");
  ASSERT_TRUE(s.wait_for("to receive the message.")) << s.screen();
  ASSERT_TRUE(s.wait_for_line_entry());
  s.type("out.enc\r");
  ASSERT_TRUE(s.wait_for("print the encoded message also? (Y or N) ")) << s.screen();
  s.type("n");
  ASSERT_TRUE(s.wait_for("the keyboard (K)? ")) << s.screen();
}

// The terminal as the shell gets it back: its settings, a visible cursor of
// the usual shape, and default colours for whatever is printed next.
void expect_terminal_restored(PtySession& s) {
  EXPECT_TRUE(same_settings(s.settings_before(), s.settings()));
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(s.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  // Colours left set would show only in later output, so a marker is printed and its first cell
  // examined.
  ASSERT_TRUE(s.print_after("NEXT-PROMPT")) << s.screen();
  for (int r = 0; r < 25; ++r) {
    size_t at = s.row(r).find("NEXT-PROMPT");
    if (at == std::string::npos) continue;
    Cell c = s.cell(r, static_cast<int>(at));
    EXPECT_EQ(c.fg, kDefaultColour);
    EXPECT_EQ(c.bg, kDefaultColour);
  }
}

// The output file of the same run with scripted keys on a pipe.
std::string pipe_result(const Flavour& f, const TempDir& dir, const std::string& keys) {
  // The caller must have written in.txt to dir first.
  RunResult r = run_program(f.path, {{"in.txt", "pipe.out"}, keys, dir.path(), {}});
  EXPECT_EQ(r.status, 0) << r.console;
  return dir.read("pipe.out");
}

// For kTangleword this gives "ab*R1234\nn"; the number ends in \n here, where the typed flows send
// \r.
std::string scripted_keys(const Flavour& f) { return std::string("ab*") + f.to_line + "1234\n" + f.rest; }

int count_of(const std::string& text, std::string_view piece) {
  int n = 0;
  // Moving on by one finds overlaps: "aa" occurs twice in "aaa".
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

void expect_span(PtySession& s, const Span& span, int columns) {
  for (size_t i = 0; i < span.text.size(); ++i) {
    int c = span.column + static_cast<int>(i);
    // Text past the right edge is not checked: from column 70 of 80, only ten characters are
    // compared.
    if (c >= columns) break;
    Cell cell = s.cell(span.row, c);
    EXPECT_EQ(cell.text, std::string(1, span.text[i])) << "row " << span.row << " column " << c;
    EXPECT_EQ(cell.fg, span.fg) << "row " << span.row << " column " << c;
    EXPECT_EQ(cell.bg, span.bg) << "row " << span.row << " column " << c;
  }
  if (span.full_row) {
    Cell last = s.cell(span.row, columns - 1);
    EXPECT_EQ(last.bg, span.bg) << "row " << span.row << " is not coloured to its end";
  }
}
