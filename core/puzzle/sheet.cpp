#include "core/puzzle/sheet.hpp"

#include <algorithm>
#include <vector>

#include "core/text/glyphs.hpp"
#include "core/text/render.hpp"

namespace {

// The glyph as the sheet prints it: a byte the screen shows in caret or M-
// notation (^G, M-i), which a pencil would take for the cipher letter G or
// I, as \x07 or \xe9 instead: small letters, which no cipher letter is.
Glyph sheet_glyph(std::string_view text, size_t& at) {
  unsigned char byte = static_cast<unsigned char>(text[at]);
  Glyph glyph = glyph_at(text, at);
  if (!glyph.stand_in) return glyph;
  Shown hex = hex_escape(byte);
  return {std::string(hex.text, hex.size), hex.width, 0, true};
}

void append_right_aligned(std::string& text, std::string_view item, size_t cell) {
  text.append(cell - item.size(), ' ');
  text += item;
}

void trim_end(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

bool is_blank_byte(char c) { return c == ' ' || c == '\t'; }  // the bytes of a blank glyph

// No glyph but blanks: the line parts two paragraphs.
bool is_empty_line(std::string_view line) { return std::all_of(line.begin(), line.end(), is_blank_byte); }

// The line without the blanks at its end.
std::string_view without_end_blanks(std::string_view line) {
  size_t last = line.find_last_not_of(" \t");
  return line.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// The line's glyphs, the blanks at its end left out, take at most width columns.
bool fits(std::string_view line, int width) {
  line = without_end_blanks(line);
  int columns = 0;
  for (size_t at = 0; at < line.size() && columns <= width;) columns += sheet_glyph(line, at).width;
  return columns <= width;
}

// The columns of a word, counted no further than past limit.
int word_columns(std::string_view word, int limit) {
  int columns = 0;
  for (size_t at = 0; at < word.size() && columns <= limit;) columns += sheet_glyph(word, at).width;
  return columns;
}

// The next line of text from at, without its LF; at moves past it.
std::string_view next_line(std::string_view text, size_t& at) {
  size_t end = std::min(text.find('\n', at), text.size());
  std::string_view line = text.substr(at, end - at);
  at = std::min(end + 1, text.size());
  return line;
}

// The row being filled and its writing line; a row done goes to the sheet,
// and the sheet to put once it holds a piece.
struct SheetRows {
  std::string& sheet;                                 // what is made and not yet put
  const std::function<void(std::string_view)>& hand;  // where the pieces go
  const LetterTable& given;                           // the plain letter of each given cipher letter, else 0
  int width;                                          // the most columns a row takes
  std::string row;                                    // the row so far
  std::string writing;                                // its writing line so far: blanks up to its last mark
  int columns = 0;                                    // the columns the row takes

  void put(const Glyph& glyph) {
    row += glyph.text;
    if (glyph.letter != 0) {
      writing.resize(static_cast<size_t>(columns), ' ');
      char plain = given[static_cast<size_t>(glyph.letter - 'A')];
      writing += plain != 0 ? plain : '_';
    }
    columns += glyph.width;
  }
  void put_all(std::string_view text) {
    for (size_t at = 0; at < text.size();) put(sheet_glyph(text, at));
  }
  void end_row() {
    sheet += row;
    sheet += '\n';
    sheet += writing;
    sheet += "\n\n";
    row.clear();
    writing.clear();
    columns = 0;
    if (sheet.size() >= kSheetPiece) hand_on();
  }
  void empty_line() {
    sheet += '\n';
    if (sheet.size() >= kSheetPiece) hand_on();
  }
  void hand_on() {
    hand(sheet);
    sheet.clear();
  }

  // A line that fits, as a row of its own.
  void keep(std::string_view line) {
    put_all(without_end_blanks(line));
    end_row();
  }

  // The paragraph's words a blank apart, each row as full as they allow.
  void refill(std::string_view paragraph) {
    size_t indent = std::min(paragraph.find_first_not_of(" \t"), paragraph.size());
    bool first = true;
    for (size_t at = indent; at < paragraph.size();) {
      size_t end = std::min(paragraph.find_first_of(" \t\n", at), paragraph.size());
      std::string_view word = paragraph.substr(at, end - at);
      at = std::min(paragraph.find_first_not_of(" \t\n", end), paragraph.size());
      int word_width = word_columns(word, width);
      if (first) {
        if (static_cast<int>(indent) + word_width <= width) {
          row.append(indent, ' ');
          columns += static_cast<int>(indent);
        }
        first = false;
      } else if (columns + 1 + word_width > width) {
        end_row();
      } else {
        put({" ", 1, 0});
      }
      for (size_t g = 0; g < word.size();) {
        Glyph glyph = sheet_glyph(word, g);
        if (columns > 0 && columns + glyph.width > width) end_row();
        put(glyph);
      }
    }
    end_row();
  }
};

}  // namespace

LetterTable draw_given_letters(RandomGenerator& rng, const LetterMap& letter_map, const LetterCounts& counts, int n) {
  std::vector<char> left;
  for (size_t i = 0; i < counts.size(); ++i)
    if (counts[i] > 0) left.push_back(static_cast<char>('A' + i));
  LetterTable plain = plain_letters(letter_map);
  LetterTable given{};
  for (int drawn = 0; drawn < n && !left.empty(); ++drawn) {
    int16_t size = static_cast<int16_t>(left.size());
    int16_t k;
    do k = rng.random_between(size);
    while (k < 1 || k > size);
    char cipher = left[static_cast<size_t>(k - 1)];
    left.erase(left.begin() + (k - 1));
    size_t index = static_cast<size_t>(cipher - 'A');
    given[index] = plain[index];
  }
  return given;
}

std::string format_letter_count(const LetterCounts& counts, const LetterTable& given, int columns) {
  size_t most = *std::max_element(counts.begin(), counts.end());
  size_t cell = std::max<size_t>(3, std::to_string(most).size() + 1);
  size_t fit = std::max<size_t>(1, static_cast<size_t>(columns) / cell);
  size_t rows = (counts.size() + fit - 1) / fit;
  size_t per_row = (counts.size() + rows - 1) / rows;  // rows as even as they go
  std::string text;
  for (size_t first = 0; first < counts.size(); first += per_row) {
    if (first > 0) text += '\n';
    std::string letters, numbers, key;
    for (size_t i = first; i < std::min(first + per_row, counts.size()); ++i) {
      append_right_aligned(letters, std::string(1, static_cast<char>('A' + i)), cell);
      append_right_aligned(numbers, counts[i] == 0 ? "" : std::to_string(counts[i]), cell);
      append_right_aligned(key, std::string(1, given[i] != 0 ? given[i] : '_'), cell);
    }
    trim_end(numbers);
    text += letters + '\n' + numbers + '\n' + key + '\n';
  }
  return text;
}

void write_sheet(std::string_view puzzle, int width, const LetterTable& given,
                 const std::function<void(std::string_view)>& put) {
  std::string sheet;
  sheet.reserve(2 * kSheetPiece);  // a piece and the row that passes it
  SheetRows rows{sheet, put, given, width, {}, {}};
  for (size_t at = 0; at < puzzle.size();) {
    size_t start = at;
    std::string_view line = next_line(puzzle, at);
    if (is_empty_line(line)) {
      rows.empty_line();
      continue;
    }
    bool all_fit = fits(line, width);
    size_t end = at;
    for (size_t next = at; next < puzzle.size();) {
      std::string_view more = next_line(puzzle, next);
      if (is_empty_line(more)) break;
      all_fit = all_fit && fits(more, width);
      end = next;
    }
    std::string_view paragraph = puzzle.substr(start, end - start);
    at = end;
    if (!all_fit) {
      rows.refill(paragraph);
      continue;
    }
    for (size_t in = 0; in < paragraph.size();) rows.keep(next_line(paragraph, in));
  }
  if (puzzle.empty()) sheet += '\n';  // the count stands after an empty line
  sheet += format_letter_count(count_letters(puzzle), given, sheet_columns(width));
  rows.hand_on();
}

std::string format_sheet(std::string_view puzzle, int width, const LetterTable& given) {
  std::string sheet;
  write_sheet(puzzle, width, given, [&sheet](std::string_view piece) { sheet += piece; });
  return sheet;
}
