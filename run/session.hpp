#pragma once
// The streams of one run and the steps the dialogue and batch mode both take
// with them: the opens in their order and under their messages, the
// same-file rule, coding and writing the text, the end, the aborts. A step
// that fails throws a RunFailure; the top of the run prints it and aborts,
// so the steps also run in a test. An ending signal, a lack of memory and
// keys that run out still end the run where they are met.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/input_stream.hpp"
#include "core/io/output_stream.hpp"
#include "core/print/spooler.hpp"
#include "core/text/line_code.hpp"
#include "core/text/line_reader.hpp"
#include "core/text/shared_code.hpp"

struct Session {
  // read_size: the most bytes a read of the input takes; tests make it small.
  explicit Session(LineReader::Echo echo, size_t read_size = InputStream::kReadSize)
      : input_stream(read_size), file_text(input_stream, std::move(echo), true) {}
  bool output_to_file = false;     // the result goes to output_stream
  bool output_to_printer = false;  // the result goes to printer_stream, then the spooler
  bool input_from_file = false;    // the text comes from input_stream, else the keyboard
  bool file_end_marker = true;     // the file ends with Ctrl-Z (not in Unix text)
  std::string output_name;         // as given or typed, any length
  std::string input_name;
  OutputStream output_stream;
  OutputStream printer_stream;  // the spool file that holds the job until the end
  std::string answer_name;      // batch mode: the answer key's file, when one is written
  OutputStream answer_stream;
  Spooler spooler;
  InputStream input_stream;
  LineReader file_text;                     // the input file's lines, echoed as read in the dialogue
  LineRules typed;                          // the typed line
  std::vector<char> coded;                  // the coded text, while both outputs take it in turns
  std::vector<char> echoed;                 // the echo of the input file's lines, as the coding gives it
  SharedCode shared_code;                   // long texts written are read and coded by several threads
  off_t share_from = 0;                     // no sharing before this place in the input file
  bool output_begun = false;                // the output file was emptied for the text
  bool output_whole = false;                // it holds the whole text and its end marker
  bool any_line = false;                    // a line was written: there is a job to print
  size_t left_out = 0;                      // bytes not written for want of a code
  std::string_view coded_word = "encoded";  // what the coding makes of the text, in the notes
};

// First of all, before anything is opened: a closed standard stream is
// opened on /dev/null, so that no file can become the console.
void open_standard_streams();

// The run's session, its input file echoed through echo (none when empty):
// an abort, an ending signal or a lack of memory from here on leaves the
// outputs as abandon says. Called on the run's thread: memory that runs out
// on another throws std::bad_alloc there, for the run's thread to report.
Session& start_session(LineReader::Echo echo);

// A step of the run that cannot go on: what it reports to the top of the run.
struct RunFailure {
  std::string message;  // the message, and under it the reason when there is one
};

// Reports the failure: the message with name for its "%s", and why on a
// line of its own when given. Thrown as a RunFailure.
[[noreturn]] void fail_run(std::string_view format, std::string_view name = {}, std::string_view why = {});
// The message under which the run ends: the failure's, and what an output
// file that was begun and is not whole is left with.
std::string abort_message(const Session& s, const RunFailure& failure);
// Aborts at the top of the run, with the message of the active session (status 1).
[[noreturn]] void abort_run(const RunFailure& failure);
// The abort for memory that ran out, on the run's thread or handed to it
// from a work thread (status 1); allocates nothing.
[[noreturn]] void abort_out_of_memory();
// What an abort does to the streams: the output file keeps what it was
// handed and is closed, or is removed when the run made it and wrote
// nothing to it; the answer key the run made is removed when nothing of
// the result was written, if it is still as the run left it; the printer's
// job is never handed over, or its hand-over is stopped. The abort hook does this for
// the active session.
void abandon(Session& s);
// Reports the stream's failure, naming it; a closed pipe on standard output
// ends the run as SIGPIPE does, unless SIGPIPE was ignored at start.
[[noreturn]] void write_failed(const OutputStream& stream, std::string_view name);
// Reports a failure when the stream has failed, naming it.
void check_write(const OutputStream& stream, std::string_view name);
// The two are the one file.
bool same_file(const struct stat& a, const struct stat& b);
// Both descriptors are the one regular file.
bool same_regular_file(int a, int b);

// The opens, each aborting with its message: output_name kept as it is
// until begin_output, the printer's spooler found and its spool file made,
// input_name.
void open_output(Session& s);
void open_printer(Session& s);
void open_input(Session& s);
// Refuses the file open on fd when it is the output file.
void check_not_output(const Session& s, int fd);
// Everything is settled: the output file is emptied for the text.
void begin_output(Session& s);

// The next text from the input file: one line, or a run of lines. False at
// the end of the text.
bool read_file_text(Session& s, LineRun& text);
// The one way the input's text is coded, for every mode: the run of lines
// by code into out (coded_room of space), what was taken handed back to the
// reader, so a Ctrl-Z or an edit it stopped at is the reader's to handle;
// the bytes left out and the echo are counted and shown as the run's.
Coded code_text(Session& s, const LineCode& code, const LineRun& text, char* out);
// The input's text coded by code, run after run, each handed to take
// until it returns false or the text ends. A code that keeps line ends as
// they stand has the reader keep them too.
void read_coded(Session& s, const LineCode& code, const std::function<bool(std::string_view)>& take);
// The most of a text a mode holds whole, never left to the out-of-memory
// killer: a refusal past it, whatever the input (/dev/zero).
struct TextLimit {
  size_t most;          // bytes of the coded text
  const char* purpose;  // what a longer text is too long for, in the refusal
};
// Memory under a GiB for the solver or a sheet at their most, which hold a
// few times their text; real texts of many MiB pass.
constexpr size_t kMostHeldText = size_t{128} << 20;
// The most of one line a run that codes its text as it comes holds: it holds
// each line whole, so a text of one endless line is refused there too.
constexpr size_t kMostHeldLine = kMostHeldText;
// As read_coded, failing with the limit's refusal once the coded text
// passes its most; a text of one endless line is read no further.
void read_coded_within(Session& s, const LineCode& code, const TextLimit& limit,
                       const std::function<void(std::string_view)>& take);
// The input's whole text coded by code, within the limit.
std::string read_coded_whole(Session& s, const LineCode& code, const TextLimit& limit);
// What else gets the coded bytes, in order, as they are written (a check of the result).
using AlsoWritten = std::function<void(std::string_view)>;
// Codes the text and writes it to each output, and to also when given.
void write_text(Session& s, const LineCode& code, const LineRun& text, const AlsoWritten& also = {});
// The input file's text, coded and written to each output (and to also): a
// regular file's long stretches of lines read and coded by several threads
// at once where the processors allow, the rest run by run.
void write_file_text(Session& s, const LineCode& code, const AlsoWritten& also = {});
// Writes a result made whole, as it is, to each output.
void write_result(Session& s, std::string_view result);
// At the end of the text: writes the end markers, closes the outputs and
// hands the print job over.
void finish_outputs(Session& s);
// What a user should know of a run that ended well: an input file whose
// text stopped short of its end, and bytes no code could carry.
void print_end_notes(const Session& s);
// A run that found nothing in the text to work on: the notes first (a
// Ctrl-Z may have cut the text off before it), then the failure as fail_run.
[[noreturn]] void fail_after_notes(const Session& s, std::string_view format, std::string_view name = {});
// After finish_outputs: prints the notes and exits with status 0.
[[noreturn]] void end_well(const Session& s);
