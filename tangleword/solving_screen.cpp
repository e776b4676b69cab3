#include "tangleword/solving_screen.hpp"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "core/base/messages.hpp"
#include "terminal/screen.hpp"

namespace {

// PC attributes: light grey on black, and the marks on it.
constexpr int kPlain = 0x07;
constexpr int kGuess = 0x0F;                // bright white: a guess
constexpr int kNoGuess = 0x08;              // dark grey: the place of a guess still to come
constexpr int kWrong = 0x0C | kUnderlined;  // bright red, underlined: a guess a check found wrong
constexpr int kCursor = 0x70;               // black on light grey: the letter under the cursor
constexpr int kSameLetter = 0x30;           // black on cyan: every other place of that letter
constexpr int kStatus = 0x70;
constexpr int kStandIn = 0x05;  // magenta: a byte shown as ^G or M-i, never to be taken for a letter

// Where things go on a screen of this size.
struct Frame {
  int rows = 0, columns = 0;
  int cell = 3;       // the strip's cell width: a blank and the widest count, or the count alone
  int per_row = 26;   // the strip's letters in each of its rows: 26, 13, 9 or 7
  int strip_top = 0;  // the strip's first screen row; three rows for each row of letters
  int pitch = 3;      // screen rows for each puzzle row: guesses, cipher letters, a blank
  size_t shown = 1;   // puzzle rows that fit
};

Frame frame_for(const SolvingState& state, int rows, int columns) {
  Frame f;
  f.rows = rows;
  f.columns = columns;
  size_t most = *std::max_element(state.board.counts.begin(), state.board.counts.end());
  int digits = static_cast<int>(std::to_string(most).size());
  // A blank before the widest count keeps the counts apart: rows of 26, 13,
  // 9 or 7 letters, the longest that fits the width and leaves a puzzle row
  // and the status line. Where none does, the counts go without the blank,
  // in rows of 13 (at 40 x 10 that is the only strip that fits).
  auto strip_rows_of = [](int per_row) { return 3 * ((26 + per_row - 1) / per_row); };
  f.cell = std::max(3, digits);
  f.per_row = 13;
  for (int per_row : {26, 13, 9, 7}) {
    int cell = std::max(3, digits + 1);
    if (per_row * cell <= columns && strip_rows_of(per_row) + 4 <= rows) {
      f.cell = cell;
      f.per_row = per_row;
      break;
    }
  }
  int strip_rows = strip_rows_of(f.per_row);
  f.strip_top = rows - 1 - strip_rows;
  int area = f.strip_top - 1;  // a blank row above the strip
  f.pitch = area >= 3 ? 3 : 2;
  f.shown = static_cast<size_t>(std::max(1, (area + f.pitch - 2) / f.pitch));
  return f;
}

// The cursor's row in view, and no blank rows shown past the end that could hold more.
void scroll(SolvingState& state, const Frame& f) {
  const GuessBoard& board = state.board;
  size_t rows = state.layout.rows.size();
  if (!board.letters.empty()) {
    size_t row = place_of(state.layout, board.play.cursor).row;
    if (row < state.top) state.top = row;
    if (row >= state.top + f.shown) state.top = row - f.shown + 1;
  }
  state.top = std::min(state.top, rows > f.shown ? rows - f.shown : 0);
}

int guess_attribute(const GuessBoard& board, char cipher) {
  if (board.play.marked_wrong & letter_bit(cipher)) return kWrong;
  return board.play.guesses[static_cast<size_t>(cipher - 'A')] ? kGuess : kNoGuess;
}

void draw_puzzle(const SolvingState& state, const Frame& f) {
  const GuessBoard& board = state.board;
  char marked = cursor_letter(board);
  size_t end = std::min(state.layout.rows.size(), state.top + f.shown);
  for (size_t r = state.top; r < end; ++r) {
    int y = static_cast<int>(r - state.top) * f.pitch;
    for (const LayoutCell& cell : row_cells(state.layout, r)) {
      char letter = cell.glyph.letter;
      int attribute = cell.glyph.stand_in ? kStandIn : kPlain;
      if (letter != 0) {
        char guess = board.play.guesses[static_cast<size_t>(letter - 'A')];
        put_shown_at(y, cell.column, guess_attribute(board, letter), guess ? std::string(1, guess) : "_", 1);
        attribute = cell.occurrence == board.play.cursor ? kCursor : letter == marked ? kSameLetter : kPlain;
      }
      put_shown_at(y + 1, cell.column, attribute, cell.glyph.text, cell.glyph.width);
    }
  }
}

std::string right_aligned(const std::string& text, int width) {
  return std::string(static_cast<size_t>(std::max(0, width - static_cast<int>(text.size()))), ' ') + text;
}

// Draws, for each cipher letter, the letter, how often it stands and its guess.
void draw_strip(const SolvingState& state, const Frame& f) {
  const GuessBoard& board = state.board;
  char marked = cursor_letter(board);
  for (int i = 0; i < 26; ++i) {
    size_t at = static_cast<size_t>(i);
    int y = f.strip_top + 3 * (i / f.per_row);
    int x = (i % f.per_row) * f.cell;
    char cipher = static_cast<char>('A' + i);
    size_t count = board.counts[at];
    put_string_at(y, x, kPlain, std::string(static_cast<size_t>(f.cell - 1), ' '));
    put_string_at(y, x + f.cell - 1, cipher == marked ? kCursor : kPlain, std::string(1, cipher));
    put_string_at(y + 1, x, kPlain, right_aligned(count ? std::to_string(count) : "", f.cell));
    char guess = board.play.guesses[at];
    std::string shown = guess ? std::string(1, guess) : count ? "_" : "";
    put_string_at(y + 2, x, guess_attribute(board, cipher), right_aligned(shown, f.cell));
  }
}

std::string counted(int n, const char* one) {
  std::string text = std::to_string(n);
  text.append(" ").append(one);
  if (n != 1) text.append("s");
  return text;
}

// The first of the texts that fits, or the last one clipped.
std::string fitting(std::initializer_list<std::string> texts, int columns) {
  for (const std::string& text : texts)
    if (static_cast<int>(text.size()) <= columns) return text;
  return *(texts.end() - 1);
}

struct HelpItem {
  const char* key;
  const char* word;
  bool needs_sure;  // only where the answer is sure
  int shown_from;   // the narrowest of the four help lines that names it: 0 widest
};

constexpr HelpItem kHelp[] = {
    {"A-Z", "guess", false, 2}, {"Bksp", "take back", false, 0}, {"?", "hint", true, 3},     {"!", "check", true, 3},
    {"<", "undo", false, 3},    {"#", "clear", false, 2},        {"Esc", "leave", false, 3},
};

// The help line in one of its four widths: 0 names every key as "Key: word",
// 1 all but Backspace, 2 as "Key word", 3 the fewest with single blanks.
std::string help_line(const GuessBoard& board, int width) {
  std::string text;
  for (const HelpItem& item : kHelp) {
    if ((item.needs_sure && !any_sure(board)) || item.shown_from < width) continue;
    if (!text.empty()) text += width == 3 ? " " : "  ";
    text.append(item.key).append(width <= 1 ? ": " : " ").append(item.word);
  }
  return text;
}

void draw_status(const SolvingState& state, const Frame& f, int64_t now_ns) {
  std::string text, clock;
  if (state.ended) {
    std::string end = end_text(state, now_ns);
    text = fitting({end + " " + message::kAnyKeyLeaves, end}, f.columns);
  } else {
    if (state.show_clock) clock.append(" ").append(time_taken(clock_time(state.clock, now_ns))).append(" ");
    int room = f.columns - static_cast<int>(clock.size());
    const GuessBoard& b = state.board;
    if (!state.said.empty())
      text = fitting({state.said, state.said_briefly}, room);
    else
      text = fitting({help_line(b, 0), help_line(b, 1), help_line(b, 2), help_line(b, 3)}, room);
    if (static_cast<int>(text.size()) > room) clock.clear();
  }
  text.resize(static_cast<size_t>(f.columns) - clock.size(), ' ');
  put_string_at(f.rows - 1, 0, kStatus, text + clock);
}

}  // namespace

std::string time_taken(int64_t ns) {
  long long seconds = ns / 1'000'000'000;
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  return text;
}

std::string end_text(const SolvingState& state, int64_t now_ns) {
  const GuessBoard& b = state.board;
  // Letters the solver doubts are the person's to judge: said after how it ended.
  std::string judged;
  if (int n = doubted_letters(b); n > 0)
    judged.append(" ").append(filled(message::kLeftToJudgement, {counted(n, "letter")}));
  if (!any_sure(b)) return message::kEveryLetterGuessed + judged;
  std::string given = counted(b.play.hints, "hint");
  if (b.play.checks > 0) given += " and " + counted(b.play.checks, "check");
  if (!state.show_clock) return filled(message::kSolvedUntimed, {given}) + judged;
  return filled(message::kSolvedIn, {time_taken(clock_time(state.clock, now_ns)), given}) + judged;
}

void draw_reading_screen() {
  put_string_at(0, 0, kPlain, message::kReadingText);
  flush_output();
}

void draw_solving_screen(SolvingState& state, int64_t now_ns) {
  clear_screen();
  int rows = screen_rows(), columns = screen_columns();
  state.too_small = rows < kLeastRows || columns < kLeastColumns;
  if (state.too_small) {
    put_string_at(0, 0, kPlain, "The terminal is too small:");
    put_string_at(1, 0, kPlain, "40 x 10 at least.");
    set_cursor(0, 0);
    return;
  }
  if (state.layout.width != columns) state.layout = wrap_puzzle(state.puzzle, columns);
  Frame f = frame_for(state, rows, columns);
  state.shown_rows = f.shown;
  scroll(state, f);
  draw_puzzle(state, f);
  draw_strip(state, f);
  draw_status(state, f, now_ns);
  if (!state.ended && !state.board.letters.empty()) {
    LetterPlace place = place_of(state.layout, state.board.play.cursor);
    set_cursor(static_cast<int>(place.row - state.top) * f.pitch + 1, place.column);
  } else {
    set_cursor(rows - 1, 0);
  }
}
