// The notice page, the start page and its random display on a real (pseudo)
// terminal of every size, through a terminal emulator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base/random.hpp"
#include "pty_session.hpp"
#include "run_program.hpp"
#include "terminal_flows.hpp"

namespace {

using namespace std::chrono_literals;

// ---- the pages on small terminals -------------------------------------------

using Screenful = std::vector<std::vector<Cell>>;

Screenful cells_of(PtySession& s, int rows, int columns) {
  Screenful all(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) all[static_cast<size_t>(r)].push_back(s.cell(r, c));
  return all;
}

// The notice page as drawn at 80 x 25.
const Screenful& full_notice_page() {
  static const Screenful page = [] {
    PtySession s(TANGLENOTE_PATH, {});
    EXPECT_TRUE(s.wait_for("Press any key to continue. ", 24)) << s.screen();
    return cells_of(s, 25, 80);
  }();
  return page;
}

struct NoticeLayout {
  int rows, columns;
  std::vector<int> from;  // for each row, the row of the 80 x 25 page it shows
};

// Rows 9, 7 and 4 close up in turn; then lines go from the bottom, never the
// prompt (row 24), which takes the last row.
const NoticeLayout kNoticeLayouts[] = {
    {24, 80, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
    {23, 80, {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
    {22, 80, {0, 1, 2, 3, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
    {10, 40, {0, 1, 2, 3, 5, 6, 8, 10, 11, 24}},
};

void expect_notice_layout(PtySession& s, const NoticeLayout& layout) {
  const Screenful& full = full_notice_page();
  for (int r = 0; r < layout.rows; ++r) {
    int from = layout.from[static_cast<size_t>(r)];
    for (int c = 0; c < layout.columns; ++c) {
      const Cell want = full[static_cast<size_t>(from)][static_cast<size_t>(c)];
      const Cell got = s.cell(r, c);
      EXPECT_TRUE(got.text == want.text && got.fg == want.fg && got.bg == want.bg)
          << layout.rows << " x " << layout.columns << ": row " << r << " column " << c << " is not row " << from
          << "'s\n"
          << s.screen();
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The notice page says what the key protects, puts no key on a command line
// and names both keys that end typed text.
TEST(NoticePage, SaysWhatTheKeyProtects) {
  for (const char* program : {TANGLENOTE_PATH, TANGLEWORD_PATH}) {
    PtySession s(program, {});
    ASSERT_TRUE(s.wait_for("Press any key to continue. ", 24)) << s.screen();
    std::string page = s.screen();
    EXPECT_NE(page.find("65,536 keys stop a casual reader only; for secrets, use real encryption."), std::string::npos)
        << page;
    EXPECT_NE(page.find("printf 'ab*R1234\\nn' | tangleword INPUT OUTPUT"), std::string::npos) << page;
    EXPECT_EQ(page.find("| tanglenote"), std::string::npos) << page;
    EXPECT_NE(page.find("Ctrl-Z or Ctrl-D ends typed text"), std::string::npos) << page;
  }
}

TEST(SmallTerminal, NoticePageKeepsEveryLineThatFitsAndThePrompt) {
  for (const NoticeLayout& layout : kNoticeLayouts) {
    PtySession s(TANGLENOTE_PATH, {{}, {}, layout.rows, layout.columns});
    ASSERT_TRUE(s.wait_for("Press any key to continue. ", layout.rows - 1)) << s.screen();
    ASSERT_NO_FATAL_FAILURE(expect_notice_layout(s, layout));
    EXPECT_EQ(s.lines_scrolled_off(), 0);
  }
}

struct StartLayout {
  int rows, columns;
  int start_row, start_column;  // "PRESS ANY KEY TO START "
  int stop_row, stop_column;    // "PRESS AN ASTERISK '*' TO STOP "
};

// Rows 13 and 15 while they are on the screen, else the rows either side of
// the middle one; a prompt that would pass the right edge is centred.
const StartLayout kStartLayouts[] = {
    {25, 80, 13, 29, 15, 26},
    {16, 50, 13, 13, 15, 10},
    {15, 80, 6, 29, 8, 26},
    {10, 40, 4, 8, 6, 5},
};

void expect_start_layout(PtySession& s, const StartLayout& l) {
  expect_span(s, {l.start_row, l.start_column, "PRESS ANY KEY TO START ", kRed, kBlue, false}, l.columns);
  expect_span(s, {l.stop_row, l.stop_column, "PRESS AN ASTERISK '*' TO STOP ", kGreen, kRed, false}, l.columns);
}

TEST(SmallTerminal, StartPagePromptsStayWhole) {
  for (const StartLayout& layout : kStartLayouts) {
    PtySession s(TANGLEWORD_PATH, {{}, {}, layout.rows, layout.columns});
    ASSERT_TRUE(s.wait_for("Press any key to continue. ")) << s.screen();
    s.type("a");
    ASSERT_TRUE(s.wait_for("PRESS AN ASTERISK '*' TO STOP ")) << s.screen();
    ASSERT_NO_FATAL_FAILURE(expect_start_layout(s, layout));
  }
}

TEST(SmallTerminal, PagesAreDrawnAgainForTheNewSize) {
  PtySession s(TANGLENOTE_PATH, {});
  ASSERT_TRUE(s.wait_for("Press any key to continue. ", 24)) << s.screen();
  s.resize(22, 80);  // the emulator keeps the prompt's row in view: the top rows go
  ASSERT_TRUE(s.wait_until([&] {
    return s.row(0).find("TANGLE TEXT PROGRAMS") != std::string::npos &&
           s.row(21).find("Press any key to continue. ") != std::string::npos;
  })) << s.screen();
  ASSERT_NO_FATAL_FAILURE(expect_notice_layout(s, kNoticeLayouts[2]));
  s.type("a");
  ASSERT_TRUE(s.wait_for("PRESS ANY KEY TO START ", 13)) << s.screen();
  s.resize(10, 40);
  ASSERT_TRUE(s.wait_for("PRESS AN ASTERISK '*' TO STOP ", 6)) << s.screen();
  ASSERT_NO_FATAL_FAILURE(expect_start_layout(s, kStartLayouts[3]));
  s.type("b");
  std::this_thread::sleep_for(50ms);
  // The display is drawn again too: its prompts back at rows 13 and 15 where
  // no character has fallen on them yet, and gone from the rows they had.
  s.resize(25, 80);
  auto prompt_cells = [&](int r) {
    int count = 0;
    for (int c = 0; c < 80; ++c) {
      Cell cell = s.cell(r, c);
      count += (cell.fg == kRed && cell.bg == kBlue) || (cell.fg == kGreen && cell.bg == kRed);
    }
    return count;
  };
  ASSERT_TRUE(s.wait_until([&] { return prompt_cells(13) + prompt_cells(15) > 0; })) << s.screen();
  EXPECT_EQ(prompt_cells(4) + prompt_cells(6), 0) << s.screen();
  s.type("*");
  ASSERT_TRUE(s.wait_for("TANGLENOTE")) << s.screen();
}

// ---- the random display ----------------------------------------------------

// PC colour numbers as the terminal numbers them.
constexpr int kPcColour[8] = {kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kYellow, kWhite};

Cell cell_of(char character, int attribute) {
  int fg = attribute & 15;
  return {std::string(1, character), fg < 8 ? kPcColour[fg] : kBright + kPcColour[fg - 8],
          kPcColour[(attribute >> 4) & 7]};
}

bool same_cell(const Cell& a, const Cell& b) { return a.text == b.text && a.fg == b.fg && a.bg == b.bg; }

// The screen after the first `drawn` characters of the display from seed 0,
// replayed from the generator: each character is five draws, and the first
// ones whose result fills the screen match it exactly; -1 when none does.
long characters_shown(const Screenful& shown, long limit) {
  Screenful want(25, std::vector<Cell>(80, cell_of(' ', 7)));
  auto put = [&](int row, int column, const std::string& text, int attribute) {
    for (size_t i = 0; i < text.size(); ++i)
      want[static_cast<size_t>(row)][static_cast<size_t>(column) + i] = cell_of(text[i], attribute);
  };
  put(13, 29, "PRESS ANY KEY TO START ", 20);
  put(15, 26, "PRESS AN ASTERISK '*' TO STOP ", 66);
  long wrong = 0;
  for (size_t r = 0; r < 25; ++r)
    for (size_t c = 0; c < 80; ++c) wrong += !same_cell(want[r][c], shown[r][c]);
  RandomGenerator rng;
  rng.seed_random(0);
  for (long drawn = 0; drawn <= limit; ++drawn) {
    if (wrong == 0) return drawn;
    int character = rng.next_random() % 94 + 33;
    int background = rng.next_random() % 8;
    int foreground = rng.next_random() % 7 + 9;
    int row = rng.next_random() % 25;
    int column = rng.next_random() % 80;
    if (row < 0 || column < 0) continue;  // off the screen: not shown
    // Code 233, from the generator's one negative result, is not ASCII.
    Cell next = cell_of(character > 126 ? '?' : static_cast<char>(character), background * 16 + foreground);
    Cell& cell = want[static_cast<size_t>(row)][static_cast<size_t>(column)];
    const Cell& there = shown[static_cast<size_t>(row)][static_cast<size_t>(column)];
    wrong += same_cell(cell, there) - same_cell(next, there);
    cell = next;
  }
  return -1;
}

// Seed 0's one negative draw is character 3,559's foreground: dark grey. It
// stays in view until character 4,390 falls on its cell.
constexpr long kDarkGreyFrom = 3559, kDarkGreyUntil = 4390;

// Stops the display again and again until it has drawn past the dark grey
// character, and holds each screen against the replay. Stopped between two
// updates, the screen is that after a whole number of characters; a stop
// inside an update's write shows part of one, and is not counted.
void follow_display(PtySession& s, bool& saw_dark_grey) {
  long drawn = 0;
  int torn = 0;
  while (drawn < kDarkGreyUntil) {
    s.signal(SIGSTOP);
    ASSERT_TRUE(s.wait_until([&] { return s.stopped(); }));
    s.drain();
    long shown = characters_shown(cells_of(s, 25, 80), 1'000'000);
    s.signal(SIGCONT);
    if (shown < 0) {
      ASSERT_LT(++torn, 5) << "no number of characters gives this screen\n" << s.screen();
    } else {
      ASSERT_GE(shown, drawn) << "the display went back";
      drawn = shown;
      saw_dark_grey |= drawn >= kDarkGreyFrom && drawn < kDarkGreyUntil;
    }
    std::this_thread::sleep_for(50ms);  // the resume redraws the screen: let it
  }
}

TEST(Display, ShowsTheCellsTheDrawsName) {
  bool saw_dark_grey = false;
  // A stop lands while the dark grey character is in view unless this test
  // is held up for most of its 140 ms there: another run then.
  for (int run = 0; run < 3 && !saw_dark_grey; ++run) {
    PtySession s(TANGLENOTE_PATH, {});
    ASSERT_TRUE(s.wait_for("Press any key to continue. ", 24)) << s.screen();
    s.type("ab");  // the start page finds its key waiting: idle count 0, seed 0
    ASSERT_TRUE(s.wait_until([&] { return s.row(24).find("Press any key") == std::string::npos; }));
    ASSERT_NO_FATAL_FAILURE(follow_display(s, saw_dark_grey));
    s.type("x*");  // any other key is dropped; '*' ends the display
    ASSERT_TRUE(s.wait_for("TANGLENOTE", 8)) << s.screen();
    s.signal(SIGTERM);
    EXPECT_EQ(s.wait_exit(), 143);
  }
  EXPECT_TRUE(saw_dark_grey);
}

}  // namespace
