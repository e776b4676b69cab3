#include "core/text/line_reader.hpp"

#include <algorithm>

namespace {

// Bytes checked together without a branch per byte: the compiler does a
// block in a few vector steps.
constexpr size_t kBlock = 64;

// Where the first backspace or Ctrl-Z lies in text, or text.size().
size_t find_stop(std::string_view text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    unsigned char hit = 0;
    for (size_t k = i; k < i + kBlock; ++k) hit |= (p[k] == kBackspace) | (p[k] == kCtrlZ);
    if (hit) break;
  }
  for (; i < n; ++i)
    if (p[i] == kBackspace || p[i] == kCtrlZ) return i;
  return n;
}

// Where the first byte lies, from `from` on, that flags() marks in its word of
// eight or is() holds for; text.size() when there is none.
template <class Flags, class Is>
size_t find_first(std::string_view text, size_t from, Flags flags, Is is) {
  const char* p = text.data();
  size_t n = text.size(), i = from;
  for (; i + 8 <= n; i += 8)
    if (uint64_t found = flags(load_word(p + i))) return i + first_flagged(found);
  for (; i < n; ++i)
    if (is(p[i])) return i;
  return n;
}

// Where the first byte the line reader acts on lies in text, or text.size().
size_t find_edit_byte(std::string_view text) {
  auto flags = [](uint64_t w) { return may_hold_edit_bytes(w) ? edit_bytes(w) : 0; };
  return find_first(text, 0, flags, is_edit_byte);
}

// Where the first CR or LF from `from` on lies in text, or text.size().
size_t find_line_end(std::string_view text, size_t from) { return find_first(text, from, line_end_bytes, is_line_end); }

// Whether every line end in run is a CR LF pair, run not starting with an LF.
bool only_pairs(std::string_view run) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(run.data());
  size_t n = run.size(), i = 0;
  if (n > 0 && p[0] == kLineFeed) return false;
  // A block passes when each CR in it has its LF right after it, and each LF
  // after its first byte (and up to the byte after it) its CR right before.
  for (; i + kBlock < n; i += kBlock) {
    unsigned char hit = 0;
    for (size_t k = i; k < i + kBlock; ++k) hit |= (p[k] == kReturn) ^ (p[k + 1] == kLineFeed);
    if (hit) return false;
  }
  for (; i < n; ++i) {
    if (p[i] == kReturn && (i + 1 == n || p[i + 1] != kLineFeed)) return false;
    if (p[i] == kLineFeed && (i == 0 || p[i - 1] != kReturn)) return false;
  }
  return true;
}

}  // namespace

bool LineReader::next(LineRun& text) {
  in_.consume(handed_.size());  // what the coding pass took of the last run
  handed_ = {};
  if (edit_.ended) {
    std::string().swap(edit_.line);  // a long last line is not held while the text is used
    return false;
  }
  if (stop_ahead_) {
    stop_ahead_ = false;
    return next_line(text);
  }
  return next_run(text) || next_line(text);
}

void LineReader::took(size_t n) {
  if (n >= handed_.size()) return;
  edit_.after_cr = n > 0 ? handed_[n - 1] == kReturn : after_cr_before_;
  handed_ = handed_.substr(0, n);
  stop_ahead_ = true;
}

off_t LineReader::next_line_at() {
  in_.consume(handed_.size());
  handed_ = {};
  if (edit_.ended || stop_ahead_ || edit_.keep_ends || (echo_ && !echo_from_code_)) return -1;
  if (edit_.after_cr) {  // the line starts after the LF of a pair, if one comes
    std::string_view held = in_.held();
    if (held.empty()) return -1;
    if (held[0] == kLineFeed) in_.consume(1);
    edit_.after_cr = false;
  }
  return in_.offset();
}

bool LineReader::resume_at(off_t at) {
  edit_.after_cr = false;  // a line starts at `at`, which is not the LF of a pair
  return in_.restart_at(at);
}

// The whole lines at the start of the read buffer, where they lie: those
// before the first backspace or Ctrl-Z when they are echoed here, else all.
bool LineReader::next_run(LineRun& text) {
  std::string_view ahead = in_.buffered();
  if (edit_.after_cr && !edit_.keep_ends && !ahead.empty() && ahead[0] == kLineFeed) {
    in_.consume(1);
    ahead.remove_prefix(1);
    edit_.after_cr = false;
  }
  const bool echoed_here = echo_ && !echo_from_code_;
  size_t end = echoed_here ? find_stop(ahead) : ahead.size();
  while (end > 0 && !is_line_end(ahead[end - 1])) --end;
  if (end == 0) return false;
  std::string_view run = ahead.substr(0, end);
  after_cr_before_ = edit_.after_cr;
  edit_.after_cr = run.back() == kReturn;
  if (echoed_here) echo_run(run);
  handed_ = run;
  text = {run, run.size(), echo_from_code_};
  return true;
}

// One line under the rules, assembled from as many reads as it spans.
bool LineReader::next_line(LineRun& text) {
  edit_.line.clear();
  shown_ = false;
  for (;;) {
    std::string_view ahead = in_.buffered();
    if (ahead.empty()) return end_of_text(text);
    size_t n = find_edit_byte(ahead);
    n = std::min(n, most_ - std::min(most_, edit_.line.size()));
    if (n > 0) {
      edit_.append(ahead.substr(0, n));
      show(ahead.substr(0, n));
      shown_ = true;
    }
    if (edit_.line.size() >= most_) {  // as much as is wanted: the text ends here
      in_.consume(n);
      edit_.ended = true;
      cut_at_most_ = true;
      text = {edit_.line, 0};
      return true;
    }
    if (n == ahead.size()) {
      in_.consume(n);
      continue;
    }
    char c = ahead[n];
    in_.consume(n + 1);
    if (c == kCtrlZ) {
      stopped_early_ = in_.has_more();
      return end_of_text(text);
    }
    if (edit_.take(c)) {
      show(kCrLf);
      text = {edit_.line, 1};
      return true;
    }
  }
}

// A line unfinished at the end of the text is kept when it holds a byte;
// after a failed read the text has no end to finish it at.
bool LineReader::end_of_text(LineRun& text) {
  if (!in_.read_failed() && edit_.finish()) {
    show(kCrLf);
    text = {edit_.line, 1};
    return true;
  }
  edit_.ended = true;
  if (shown_) show("\n");  // what was shown of it still gets its line end
  return false;
}

// Each line as it is stored, then a line end: lines ended by CR LF show as
// they lie; any others are shown from a copy with their line ends made CR LF.
void LineReader::echo_run(std::string_view run) {
  if (!echo_) return;
  if (only_pairs(run)) {
    show(run);
    return;
  }
  shown_run_.clear();
  size_t from = 0;
  for (size_t at; (at = find_line_end(run, from)) < run.size(); from = at + 1) {
    shown_run_.append(run.substr(from, at - from));
    shown_run_.append(kCrLf);
    if (run[at] == kReturn && at + 1 < run.size() && run[at + 1] == kLineFeed) ++at;
  }
  shown_run_.append(run.substr(from));
  show(shown_run_);
}
