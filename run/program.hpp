#pragma once
// What a program hands the run: who it is, the words of its questions, its
// options, and its two steps, each returning how to code the text.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/options.hpp"
#include "core/base/random.hpp"
#include "core/text/line_code.hpp"

struct Session;

// The words in which a program's questions differ.
struct ProgramTexts {
  const char* output_question;  // may hold one %s: the mode question's word
  const char* receive_line;     // second line of the output name request
  const char* print_question;   // may hold one %s: the mode question's word
};

// A file the run writes whole beside the result, once every stream is open.
struct AnswerKey {
  std::string file;  // as the command line names it
  std::string text;  // the whole content
};

// A file read for the key in batch mode: no output may be it, and when it
// is also the input, the text starts right after the key's line.
struct KeyFile {
  dev_t device = 0;  // the file, by device and inode
  ino_t inode = 0;
  bool regular = false;    // a regular file: read ahead and set back
  off_t text_start = 0;    // regular: the offset right after the key's line
  std::string read_ahead;  // otherwise: the bytes taken past the line's end
};

// Hands a result made from the whole text to put, a piece at a time, so
// that it need not be held whole.
using ResultWriter = std::function<void(const std::function<void(std::string_view)>& put)>;

// How this run codes the text, as a program's step settles it.
struct LineCoding {
  LineCode code;                        // how stored lines become output
  std::string_view word;                // the mode's word in the output questions and the notes; may be empty
  std::optional<AnswerKey> answer_key;  // batch mode: the answer key to write, when asked for
  std::string end_note;                 // the dialogue: a last note after a run that ended well; may be empty
  std::optional<KeyFile> key_file;      // batch mode: the file the key was read from
  // Batch mode: a result made from the whole text, which it reads from the
  // session once every stream is open and before the output is emptied, so
  // that it may still fail with nothing written; what it returns then hands
  // the result out a piece at a time. Linux text (LF line ends, no end
  // marker). Empty: the text is coded line by line.
  std::function<ResultWriter(Session& s)> whole_result = {};
  // Each piece of the coded text as it is written (coded line by line), and
  // a last sentence once the result is written and closed: batch mode tells
  // it on standard error, the dialogue as a note after its end note.
  std::function<void(std::string_view coded)> also_written = {};
  std::function<std::string()> verdict = {};
};

struct Program;

// A run of its own that an option asks for in place of coding the text.
// Its session is open when it begins, as batch mode opens one: the input
// (INPUT or standard input) and, when it writes a result, the output
// (OUTPUT or standard output, written where it stands); never the printer.
struct Mode {
  int option;                 // the option that asks for it
  const char* stdout_closed;  // its refusal of a closed standard output; none: it writes no result
  void (*run)(const Program& program, const CommandLine& line, Session& s);  // ends the process
};

struct Program {
  ProgramId id;
  ProgramTexts texts;
  OptionTable options;  // every option it takes, shared ones included
  // Its result in Unix text is printable characters and line ends only, so
  // batch mode may show it on a terminal.
  bool unix_text_is_printable;
  // The dialogue: banner, seeding and any mode question, right after the opening screens.
  LineCoding (*dialogue_step)(RandomGenerator& rng);
  // Batch mode: the seeding and the code the command line asks for, with no screen.
  LineCoding (*batch_step)(const CommandLine& line, RandomGenerator& rng);
  std::span<const Mode> modes = {};  // the program's other runs, each asked for by an option
};
