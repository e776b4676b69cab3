#include "run/pages.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "core/base/idle_count.hpp"
#include "core/base/versions.hpp"
#include "terminal/console.hpp"

namespace {

struct NoticeLine {
  int row;
  int column;
  int attribute;
  const char* text;  // full rows are padded to 80 columns so the colour fills them
  bool full_row;
};

constexpr NoticeLine kNotice[] = {
    {0, 30, 31, "TANGLE TEXT PROGRAMS", false},
    {1, 26, 79, kBothVersions.data(), false},
    {2, 30, 79, "MIT License, free use", false},
    {3, 27, 79, "Copyright (c) 2026 the team", false},
    {5, 0, 47, "  Two small programs for text: a keyed encoder and a cryptogram puzzle maker.", true},
    {6, 0, 47, "  Both read text from the keyboard or a file and write to a file or a printer.", true},
    {8, 0, 15, "ABOUT THESE PROGRAMS:", false},
    {10, 0, 79, "  TANGLENOTE encodes or decodes text with a key number from -32768 to 32767.", true},
    {11, 0, 79, "  Its 65,536 keys stop a casual reader only; for secrets, use real encryption.", true},
    {12, 0, 63, "  TANGLEWORD makes a cryptogram: every letter is upper-cased and replaced by", true},
    {13, 0, 63, "  another, no letter standing for itself; everything else passes unchanged.", true},
    {14, 0, 31, "  Next, press any key to start, then '*' to stop the coloured display.", true},
    {15, 0, 31, "  The result never appears on the screen: it goes to a file or the printer.", true},
    {16, 0, 47, "  Keys may come from a pipe: each byte is one key and each line one entry,", true},
    {17, 0, 47, "  e.g.   printf 'ab*R1234\\nn' | tangleword INPUT OUTPUT", true},
    {18, 0, 95, "  Printing goes through lpr: PRINTER and the spooler's settings choose where.", true},
    {19, 0, 95, "  Every failure ends the run with a message and a non-zero exit status.", true},
    {20, 0, 111, "  Free to use, copy, change and share under the MIT License; see LICENSE.", true},
    {21, 0, 111, "  It comes with no warranty of any kind.", true},
    {22, 0, 31, "  Usage:   tanglenote|tangleword [OPTION]... [INPUT [OUTPUT]]   (see --help)", true},
    {23, 0, 31, "  Ctrl-Z or Ctrl-D ends typed text; Ctrl-C stops the run at any time.", true},
};

// The empty rows of the notice page, in the order they close up on a screen
// of fewer than 25 rows.
constexpr int kClosingRows[] = {9, 7, 4};
constexpr int kNoticePromptRow = 24;

// Where a row of the notice page goes on a screen of `rows` rows.
int notice_row(int row, int rows) {
  int closed = std::clamp(kScreenRows - rows, 0, static_cast<int>(std::size(kClosingRows)));
  for (int i = 0; i < closed; ++i) row -= kClosingRows[i] < row;
  return row;
}

void draw_notice_page() {
  clear_screen();
  int rows = screen_rows();
  // The prompt keeps the last row; lines that do not fit above it are left out.
  int prompt_row = std::min(notice_row(kNoticePromptRow, rows), rows - 1);
  for (const NoticeLine& line : kNotice) {
    int row = notice_row(line.row, rows);
    if (row >= prompt_row) break;
    std::string text = line.text;
    if (line.full_row) text.resize(kScreenColumns, ' ');
    put_string_at(row, line.column, line.attribute, text);
  }
  show_cursor();
  set_cursor(prompt_row, 0);
  print_formatted("Press any key to continue. ");
}

struct Prompt {
  int row;
  int column;
  int attribute;
  const char* text;
};

constexpr Prompt kStartPrompts[] = {
    {13, 29, 20, "PRESS ANY KEY TO START "},         // red on blue
    {15, 26, 66, "PRESS AN ASTERISK '*' TO STOP "},  // green on red
};
constexpr int kBetweenPrompts = 14;  // the row between the two

struct Place {
  int row;
  int column;
};

// A start page prompt on a screen of rows x columns: next to the middle row
// when row 15 is off the screen, centred when it would run past the edge.
Place place_of(const Prompt& p, int rows, int columns) {
  bool rows_fit = rows > kBetweenPrompts + 1;  // the lower prompt's row is on the screen
  int row = rows_fit ? p.row : rows / 2 + (p.row - kBetweenPrompts);
  int length = static_cast<int>(std::strlen(p.text));
  int column = p.column + length <= columns ? p.column : std::max(0, (columns - length) / 2);
  return {row, column};
}

void draw_start_page() {
  clear_screen();
  int rows = screen_rows(), columns = screen_columns();
  for (const Prompt& p : kStartPrompts) {
    Place at = place_of(p, rows, columns);
    put_string_at(at.row, at.column, p.attribute, p.text);
  }
}

// ---- the random display ------------------------------------------------------

// The display draws at a steady pace and sends the terminal one update a
// frame, holding only the cells changed since the last one; between frames
// it sleeps in the key wait, so a '*' is answered at once.
constexpr int kFramesPerSecond = 60;
constexpr int kCharactersPerFrame = 100;  // 6,000 a second
constexpr int64_t kFrameNanos = 1'000'000'000 / kFramesPerSecond;

struct Cell {
  unsigned char character = 0;  // 0: none
  unsigned char attribute = 0;
  bool operator==(const Cell&) const = default;
};

constexpr Cell kBlank{' ', 7};  // as clear_screen leaves a cell

using Cells = Cell[kScreenRows][kScreenColumns];

struct Display {
  Cells under;  // the blank screen with the prompts where they stand now
  Cells drawn;  // the display's characters; character 0 where none fell yet
  Cells sent;   // what the terminal was last sent
};

// The cells of the blank page with its prompts, for the screen's size now.
void lay_out(Cells& under) {
  int rows = screen_rows(), columns = screen_columns();
  for (auto& row : under) std::fill(std::begin(row), std::end(row), kBlank);
  for (const Prompt& p : kStartPrompts) {
    Place at = place_of(p, rows, columns);
    if (at.row < 0 || at.row >= rows) continue;
    for (int i = 0; p.text[i] && at.column + i < kScreenColumns; ++i)
      under[at.row][at.column + i] = {static_cast<unsigned char>(p.text[i]), static_cast<unsigned char>(p.attribute)};
  }
}

// The terminal shows the page without the display's characters.
void page_drawn(Display& d) {
  lay_out(d.under);
  std::copy(&d.under[0][0], &d.under[0][0] + kScreenRows * kScreenColumns, &d.sent[0][0]);
}

// One character: five draws, in this order, also for the one that falls off
// the screen (the generator's one negative result as its row or column).
void draw_character(RandomGenerator& rng, Display& d) {
  int character = rng.next_random() % 94 + 33;
  int background = rng.next_random() % 8;
  int foreground = rng.next_random() % 7 + 9;
  int row = rng.next_random() % 25;
  int column = rng.next_random() % 80;
  if (row < 0 || column < 0) return;
  d.drawn[row][column] = {static_cast<unsigned char>(character),
                          static_cast<unsigned char>(background * 16 + foreground)};
}

void send_changes(Display& d) {
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      const Cell& want = d.drawn[r][c].character ? d.drawn[r][c] : d.under[r][c];
      if (want == d.sent[r][c]) continue;
      char text[2] = {static_cast<char>(want.character), 0};
      put_string_at(r, c, want.attribute, text);
      d.sent[r][c] = want;
    }
}

// Draws until '*' (left as the pending key); every other key is taken and dropped.
void run_display(RandomGenerator& rng) {
  Display d{};
  page_drawn(d);
  int64_t next_frame = monotonic_ns();
  for (;;) {
    for (int i = 0; i < kCharactersPerFrame; ++i) draw_character(rng, d);
    send_changes(d);
    next_frame = std::max(next_frame + kFrameNanos, monotonic_ns());
    for (;;) {
      int key = wait_key(std::max<int64_t>(0, next_frame - monotonic_ns()));
      if (key == '*') return;
      if (key == 0) break;
      if (key == kScreenChanged) {
        draw_start_page();
        page_drawn(d);
        break;
      }
    }
  }
}

}  // namespace

void show_notice_page() {
  draw_notice_page();
  while (wait_key() == kScreenChanged) draw_notice_page();
  read_key_raw();
}

void show_start_page(RandomGenerator& rng) {
  draw_start_page();
  if (keys_from_terminal() && !screen_addressed()) {
    // The person at the keyboard still needs to know what to press.
    print_formatted("\n");
    for (const Prompt& p : kStartPrompts) print_formatted("%s\n", p.text);
  }
  uint64_t polls = count_idle_polls(draw_start_page).polls;
  read_key_raw();
  rng.seed_random(start_page_seed(polls));
  run_display(rng);
  read_key_raw();
  clear_screen();
  set_cursor(2, 0);
  print_formatted("\n\n\n");
}
