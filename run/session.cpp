#include "run/session.hpp"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "core/base/messages.hpp"
#include "core/io/descriptors.hpp"
#include "core/io/input_stream.hpp"
#include "core/io/output_stream.hpp"
#include "core/print/spooler.hpp"
#include "core/text/line_reader.hpp"
#include "core/text/text_bytes.hpp"
#include "terminal/console.hpp"

namespace {

Session* active = nullptr;  // for the abort hook

// Any abort or ending signal.
void on_abort() {
  if (active) abandon(*active);
}

// An output file that was begun and is not whole holds only part of the text.
// One the run made and wrote nothing to is removed instead; standard output
// handed nothing holds nothing of the run's, and nothing was emptied there.
bool output_partial(const Session& s) {
  const OutputStream& out = s.output_stream;
  return s.output_begun && !s.output_whole && !out.new_and_unwritten() && !(out.adopted() && !out.handed_any());
}

}  // namespace

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void abandon(Session& s) {
  s.spooler.stop();
  s.printer_stream.wait_for_block();  // the job is dropped: no block of it is still being written
  s.output_stream.remove_if_unwritten(s.output_name.c_str());
  s.answer_stream.remove_if_unwritten(s.answer_name.c_str());
  // The answer key goes with a puzzle of which nothing was written.
  if (!s.output_stream.handed_any()) s.answer_stream.remove_if_as_left(s.answer_name.c_str());
  if (s.output_stream.is_open() && !s.output_stream.failed()) s.output_stream.close();
  s.output_stream.give_back_room();  // a file whose write failed keeps no room past its end either
}

void fail_run(std::string_view format, std::string_view name, std::string_view why) {
  RunFailure failure{filled(format, {name})};
  if (!why.empty()) (failure.message += '\n') += why;
  throw failure;
}

std::string abort_message(const Session& s, const RunFailure& failure) {
  std::string message = failure.message;
  if (output_partial(s)) (message += '\n') += filled(message::kOutputHoldsPart, {s.output_name});
  return message;
}

void abort_run(const RunFailure& failure) { console_abort(active ? abort_message(*active, failure) : failure.message); }

namespace {

pthread_t run_thread;  // the thread the run is on, where it ends

// The new-handler. On any other thread it throws, as if there were none,
// so that the work there stops and the run's thread hears of it.
void out_of_memory() {
  if (!pthread_equal(pthread_self(), run_thread)) throw std::bad_alloc();
  abort_out_of_memory();
}

}  // namespace

void abort_out_of_memory() {
  // Whatever could not be held, nothing more can be allocated to say so:
  // the message is written from its pieces.
  if (active && output_partial(*active)) {
    std::string_view part = message::kOutputHoldsPart;
    size_t at = part.find("%s");
    console_abort_unbuffered(
        {message::kOutOfMemory, "\n", part.substr(0, at), active->output_name, part.substr(at + 2)});
  }
  console_abort_unbuffered({message::kOutOfMemory});
}

void open_standard_streams() {
  if (int error = open_missing_standard_streams()) fail_run(message::kCannotOpen, message::kNullDevice, reason(error));
}

Session& start_session(LineReader::Echo echo) {
  static Session session(std::move(echo));
  active = &session;
  console_set_abort_hook(on_abort);
  run_thread = pthread_self();
  std::set_new_handler(out_of_memory);
  return session;
}

void write_failed(const OutputStream& stream, std::string_view name) {
  // Standard output read by a filter that has had enough (| head).
  if (stream.error() == EPIPE && stream.adopted()) console_closed_pipe();
  fail_run(message::kCannotWrite, name, reason(stream.error()));
}

void check_write(const OutputStream& stream, std::string_view name) {
  console_check_signal();  // a long run with no key read ends here on Ctrl-C
  if (stream.failed()) write_failed(stream, name);
}

bool same_regular_file(int a, int b) {
  struct stat a_st, b_st;
  return fstat(a, &a_st) == 0 && fstat(b, &b_st) == 0 && S_ISREG(a_st.st_mode) && S_ISREG(b_st.st_mode) &&
         same_file(a_st, b_st);
}

void open_output(Session& s) {
  // Opened as it is: it is emptied only once every open has succeeded.
  if (!s.output_stream.open_file(s.output_name))
    fail_run(message::kCantOpenOutput, s.output_name, reason(s.output_stream.error()));
}

void open_printer(Session& s) {
  if (!s.spooler.find()) fail_run(message::kPrinterNotReady, {}, s.spooler.complaint());
  // Known now, before a word of the text is typed or the output emptied.
  bool known = s.spooler.queue_exists();
  console_check_signal();  // Ctrl-C while it was asked
  if (!known) fail_run(message::kPrinterNotReady, {}, s.spooler.complaint());
  if (!s.printer_stream.open_spool(spool_folder()))
    fail_run(message::kPrinterNotReady, {},
             filled(message::kNamedReason, {spool_folder(), std::strerror(s.printer_stream.error())}));
}

void open_input(Session& s) {
  if (!s.input_stream.open(s.input_name)) fail_run(message::kCannotOpen, s.input_name, reason(s.input_stream.error()));
}

void check_not_output(const Session& s, int fd) {
  if (s.output_to_file && same_regular_file(fd, s.output_stream.fd())) fail_run(message::kSameFile);
}

void begin_output(Session& s) {
  console_check_signal();  // a run being ended empties nothing
  if (!s.output_to_file) return;
  if (!s.output_stream.truncate()) fail_run(message::kCannotWrite, s.output_name, reason(s.output_stream.error()));
  s.output_begun = true;
}

bool read_file_text(Session& s, LineRun& text) {
  if (s.file_text.next(text)) return true;
  if (s.input_stream.read_failed()) fail_run(message::kCannotRead, s.input_name, reason(s.input_stream.error()));
  return false;
}

namespace {

// The file gets each piece before the printer. Pieces stay small, so that
// when one output fails the other has been handed about as much as a
// byte-by-byte pass would have given it.
void write_to_both(Session& s, std::string_view bytes) {
  constexpr size_t kPiece = 4096;
  while (!bytes.empty()) {
    std::string_view piece = bytes.substr(0, kPiece);
    bytes.remove_prefix(piece.size());
    s.output_stream.write(piece);
    check_write(s.output_stream, s.output_name);
    s.printer_stream.write(piece);
    check_write(s.printer_stream, message::kPrinter);
  }
}

// The output a run with only one writes to, and its name in messages.
OutputStream& sole_output(Session& s) { return s.output_to_file ? s.output_stream : s.printer_stream; }
std::string_view sole_output_name(const Session& s) {
  return s.output_to_file ? std::string_view(s.output_name) : message::kPrinter;
}

}  // namespace

namespace {

// What the coding took, counted as the run's and handed back to the reader.
void note_coded(Session& s, const Coded& coded) {
  s.left_out += coded.left_out;
  s.any_line |= coded.size > 0;
  if (s.input_from_file) s.file_text.took(coded.taken);
}

}  // namespace

Coded code_text(Session& s, const LineCode& code, const LineRun& text, char* out) {
  char* echo = nullptr;
  if (text.echo_from_code) {
    size_t room = echo_room(text.bytes.size(), text.most_line_ends);
    if (s.echoed.size() < room) s.echoed.resize(room);
    echo = s.echoed.data();
  }
  Coded coded = code_lines(code, text.bytes, out, echo);
  note_coded(s, coded);
  if (echo) s.file_text.show_echo({echo, coded.echo_size});
  return coded;
}

void read_coded(Session& s, const LineCode& code, const std::function<bool(std::string_view)>& take) {
  if (code.line_ends_as_they_stand) s.file_text.keep_line_ends();
  std::string coded;
  LineRun text;
  while (read_file_text(s, text)) {
    coded.resize(coded_room(text.bytes.size(), text.most_line_ends));
    if (!take({coded.data(), code_text(s, code, text, coded.data()).size})) return;
  }
}

void read_coded_within(Session& s, const LineCode& code, const TextLimit& limit,
                       const std::function<void(std::string_view)>& take) {
  // One byte past the most, so a line that reaches it is seen to pass it.
  s.file_text.want_at_most(limit.most + 1);
  size_t size = 0;
  read_coded(s, code, [&](std::string_view run) {
    size += run.size();
    if (size > limit.most) return false;
    take(run);
    return true;
  });
  if (size > limit.most || s.file_text.cut_at_most())
    fail_run(filled(message::kTextTooLong, {limit.purpose, std::to_string(limit.most)}));
}

std::string read_coded_whole(Session& s, const LineCode& code, const TextLimit& limit) {
  std::string whole;
  read_coded_within(s, code, limit, [&whole](std::string_view run) { whole += run; });
  return whole;
}

namespace {

// A text shorter than this is written as it comes: reserving its room
// costs more than it saves.
constexpr off_t kReserveFrom = 1 << 20;

// A stretch's code, written from the threads' pieces where they lie; with a
// file and the printer both, copied to each.
void write_stretch(Session& s, const Coded& coded, const AlsoWritten& also) {
  s.left_out += coded.left_out;
  s.any_line |= coded.size > 0;
  s.shared_code.show_echo([&s](std::string_view shown) { s.file_text.show_echo(shown); });
  const std::vector<std::string_view>& parts = s.shared_code.coded_parts();
  if (also)
    for (std::string_view part : parts) also(part);
  if (s.output_to_file && s.output_to_printer) {
    for (std::string_view part : parts) write_to_both(s, part);
    return;
  }
  OutputStream& out = sole_output(s);
  out.write_in_place(parts);
  check_write(out, sole_output_name(s));
}

// The regular file's lines from the reader's place on, a stretch at a time,
// each read and coded by several threads while the one before is written;
// false when none was, and the lines are the reader's to hand out. Sharing
// ends at a stretch that ends early (a long line, a stop, the file's end),
// and after one that ended very early is tried again only a stretch further on.
bool write_shared(Session& s, const LineCode& code, const AlsoWritten& also) {
  if (!s.shared_code.shares() || code.line_ends_as_they_stand) return false;
  const int fd = s.input_stream.fd();
  const off_t stretch = static_cast<off_t>(s.shared_code.stretch());
  off_t at = s.file_text.next_line_at();
  struct stat st;
  if (at < s.share_from || fstat(fd, &st) != 0 || st.st_size - at < stretch) return false;
  const bool echo = s.file_text.echoes();
  // A stretch is coded into the pieces of the one before the last ended,
  // which may be the one written last, from where it lies: it must be written.
  auto begin_at = [&](off_t from) {
    sole_output(s).wait_for_block();
    s.shared_code.begin(code, fd, from, echo);
  };
  begin_at(at);
  for (bool any = false;; any = true) {
    const Coded coded = s.shared_code.end();
    const off_t taken = static_cast<off_t>(coded.taken);
    if (taken < stretch / 2) s.share_from = at + taken + stretch;
    if (taken == 0 || !s.file_text.resume_at(at + taken)) return any;
    at += taken;
    const bool more = taken >= stretch && st.st_size - at >= stretch;
    if (more) begin_at(at);
    try {
      write_stretch(s, coded, also);
    } catch (const RunFailure&) {
      if (more) s.shared_code.end();  // the threads let go of code before the run ends
      throw;
    }
    if (!more) return true;
  }
}

}  // namespace

// A single output gets the coded text straight into its buffer.
void write_text(Session& s, const LineCode& code, const LineRun& text, const AlsoWritten& also) {
  size_t room = coded_room(text.bytes.size(), text.most_line_ends);
  if (s.output_to_file && s.output_to_printer) {
    if (s.coded.size() < room) s.coded.resize(room);
    Coded coded = code_text(s, code, text, s.coded.data());
    if (also) also({s.coded.data(), coded.size});
    write_to_both(s, {s.coded.data(), coded.size});
    return;
  }
  OutputStream& out = sole_output(s);
  char* room_at = out.room(room);
  Coded coded = code_text(s, code, text, room_at);
  if (also) also({room_at, coded.size});
  out.commit(coded.size);
  check_write(out, sole_output_name(s));
}

void write_file_text(Session& s, const LineCode& code, const AlsoWritten& also) {
  if (s.output_to_printer) s.shared_code.share_among_at_most(1);
  // A long text from a regular file: its output takes the room for it first.
  struct stat st;
  const off_t at = s.file_text.next_line_at();
  if (s.output_to_file && at >= 0 && fstat(s.input_stream.fd(), &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_size - at >= kReserveFrom)
    s.output_stream.reserve(static_cast<uint64_t>(st.st_size - at));
  // One byte past the most, so a line that reaches it is seen to pass it.
  s.file_text.want_at_most(kMostHeldLine + 1);
  LineRun text;
  for (;;) {
    if (write_shared(s, code, also)) continue;
    if (!read_file_text(s, text)) return;
    if (s.file_text.cut_at_most()) fail_run(filled(message::kLineTooLong, {std::to_string(kMostHeldLine)}));
    write_text(s, code, text, also);
  }
}

void write_result(Session& s, std::string_view result) {
  s.any_line = true;
  if (s.output_to_file && s.output_to_printer) {
    write_to_both(s, result);
    return;
  }
  OutputStream& out = sole_output(s);
  out.write(result);
  check_write(out, sole_output_name(s));
}

void print_end_notes(const Session& s) {
  if (s.file_text.stopped_before_the_end()) print_note(message::kStoppedAtCtrlZ, s.input_name);
  if (s.left_out == 1)
    print_note(message::kOneLeftOut, s.coded_word);
  else if (s.left_out > 1)
    print_note(filled(message::kSomeLeftOut, {std::to_string(s.left_out)}), s.coded_word);
}

void fail_after_notes(const Session& s, std::string_view format, std::string_view name) {
  print_end_notes(s);
  fail_run(format, name);
}

void finish_outputs(Session& s) {
  console_check_signal();  // a run being ended gets no end marker
  if (s.output_to_file) {
    if (s.file_end_marker) s.output_stream.put(kCtrlZ);
    if (!s.output_stream.close()) write_failed(s.output_stream, s.output_name);
    s.output_whole = true;
  }
  // The job goes to the spooler whole or not at all; with no line it would be a blank page.
  if (s.output_to_printer && s.any_line) {
    s.printer_stream.put(kFormFeed);
    s.printer_stream.deliver();
    check_write(s.printer_stream, message::kPrinter);
    console_hand_over();  // Ctrl-C and Ctrl-\ reach the spooler and us while it works
    if (!s.spooler.print(s.printer_stream.fd()))
      fail_run(message::kCannotWrite, message::kPrinter, s.spooler.complaint());
  }
}

void end_well(const Session& s) {
  print_end_notes(s);
  console_exit(0);
}
