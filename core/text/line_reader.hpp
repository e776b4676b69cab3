#pragma once
// The lines of a text under the editing rules, typed or from a file.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/io/input_stream.hpp"
#include "core/text/text_bytes.hpp"

// The editing rules, a byte at a time, for any source: a backspace removes
// the byte before it; a CR, a CR LF pair and an LF not right after a CR each
// end the line, which is then stored with a CR last.
struct LineRules {
  std::string line;        // the line so far after editing; CR last once it has ended (or its own end)
  bool after_cr = false;   // the last byte taken was a CR: an LF now is part of its line end
  bool ended = false;      // the text has ended: nothing more is taken
  bool keep_ends = false;  // a line is stored with its own end byte, the LF of a pair
                           // as a line of its own, and an unfinished last line with none

  // Bytes that none of the rules acts on.
  void append(std::string_view plain) {
    if (plain.empty()) return;
    line.append(plain);
    after_cr = false;
  }
  // Takes one byte; true when it ended the line.
  bool take(char c) {
    bool lf_of_cr = after_cr && c == kLineFeed;
    after_cr = c == kReturn;
    if (lf_of_cr && !keep_ends) return false;
    if (c == kBackspace) {
      if (!line.empty()) line.pop_back();
      return false;
    }
    if (is_line_end(c)) {
      line += keep_ends ? c : kReturn;
      return true;
    }
    line += c;
    return false;
  }
  // At the end of the text: true when the unfinished line holds a byte, and
  // is then finished as a CR would have finished it (unless ends are kept).
  bool finish() {
    ended = true;
    if (line.empty()) return false;
    if (!keep_ends) line += kReturn;
    return true;
  }
};

// One line from next_byte() (a byte, or a negative value at the end of the
// text). False at the end of the text when there is no line left to write.
template <class NextByte>
bool collect_line(NextByte next_byte, LineRules& edit) {
  if (edit.ended) return false;
  edit.line.clear();
  for (;;) {
    int c = next_byte();
    if (c < 0) return edit.finish();
    if (edit.take(static_cast<char>(c))) return true;
  }
}

// Text ready to be coded: whole lines, each ended by CR, CR LF or an LF
// alone; the LF of a CR LF pair is never its first byte, unless the reader
// keeps line ends (then also a last line may have none). Where the reader
// echoes it, it holds no backspace or Ctrl-Z; otherwise it may: the coding
// pass meets them itself, so the text is read once.
struct LineRun {
  std::string_view bytes;       // valid until the next read
  size_t most_line_ends = 0;    // it holds no more line ends than this
  bool echo_from_code = false;  // not yet echoed: the echo the coding pass gives goes to show_echo
};

// An input file's text under the editing rules, handed out a run of lines at
// a time: lines that need no editing straight from the read buffer, any
// other line assembled alone. A Ctrl-Z byte ends the text as the end of the
// file does. The echo, when there is one, is shown a run at a time as the
// bytes are read: every stored byte (backspaced ones included), and after
// each line its CR and a line end.
class LineReader {
 public:
  using Echo = std::function<void(std::string_view)>;
  // echo_from_code: the runs are not searched or echoed here; the coding
  // pass makes their echo as it codes them, so the text is read once.
  LineReader(InputStream& in, Echo echo, bool echo_from_code = false)
      : in_(in), echo_(std::move(echo)), echo_from_code_(echo_ && echo_from_code) {}

  // False at the end of the text, with nothing more to code.
  bool next(LineRun& text);
  // The coding pass took only the first n bytes of the last run: the line
  // after them holds a byte it stops at, and is edited here. Without a call
  // the whole run is taken.
  void took(size_t n);
  // The runs are echoed, from the coding pass.
  bool echoes() const { return echo_from_code_; }
  // The echo of the part of a run the coding pass took.
  void show_echo(std::string_view shown) { show(shown); }
  // Before the first read, for a code that writes line ends as they stand,
  // and with no echo: each line keeps the end it had, the LF of a CR LF that
  // a read or an edit cut off comes as a line end of its own (the same bytes
  // once written), and an unfinished last line gets none.
  void keep_line_ends() { edit_.keep_ends = true; }
  // Where in a regular file the next line starts, when nothing of it is
  // held here and its lines may be read and coded elsewhere; -1 when a line
  // is under way, the text has ended, the line ends are kept or the runs
  // are echoed here.
  off_t next_line_at();
  // The lines before `at`, from next_line_at() on, were read and coded
  // elsewhere: reading goes on there. False when the file cannot be moved in.
  bool resume_at(off_t at);
  // The text ended at a Ctrl-Z byte that more of the file follows.
  bool stopped_before_the_end() const { return stopped_early_; }
  // Only the start of the text is wanted: a line that grows to most bytes
  // is handed out as it stands, with no line end, and the text ends there,
  // so a text of one endless line is read no further.
  void want_at_most(size_t most) { most_ = most; }
  // A line grew to the most wanted: the text was cut there.
  bool cut_at_most() const { return cut_at_most_; }

 private:
  bool next_run(LineRun& text);
  bool next_line(LineRun& text);
  bool end_of_text(LineRun& text);
  void echo_run(std::string_view run);
  void show(std::string_view bytes) {
    if (echo_) echo_(bytes);
  }

  InputStream& in_;
  Echo echo_;                     // empty: nothing is shown
  bool echo_from_code_;           // see the constructor
  LineRules edit_;                // the line being assembled, and what the last line left
  bool shown_ = false;            // bytes of the assembled line were echoed
  std::string shown_run_;         // a run's echo, when its line ends are not all CR LF
  bool stopped_early_ = false;    // see stopped_before_the_end
  std::string_view handed_;       // the last run from the read buffer, not yet consumed
  bool after_cr_before_ = false;  // edit_.after_cr before that run
  bool stop_ahead_ = false;       // the next line holds a byte the coding pass stopped at
  size_t most_ = SIZE_MAX;        // see want_at_most
  bool cut_at_most_ = false;      // see cut_at_most
};
