#include "tanglenote/batch_step.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/base/messages.hpp"
#include "core/base/number.hpp"
#include "core/code/tables.hpp"
#include "core/text/text_bytes.hpp"
#include "run/session.hpp"
#include "tanglenote/encoder.hpp"
#include "tanglenote/option_ids.hpp"
#include "terminal/console.hpp"

namespace {

// The longest key line read: room for a number and blanks around it, so
// that a file with no line end (/dev/zero) is refused at once.
constexpr size_t kLongestKeyLine = 256;

// Reads fd by the read call, going on where it was cut short by a signal
// that does not end the run.
ssize_t read_some(int fd, char* into, size_t n) {
  for (;;) {
    ssize_t got = ::read(fd, into, n);
    if (got >= 0 || errno != EINTR) return got;
    console_check_signal();
  }
}

// The first line of the key file open on fd, up to and with its line end
// (CR, CR LF or LF), and where the text after it starts. A file that can be
// set back is read ahead and set back; anything else is read a byte at a
// time, so that nothing past the line is taken but the byte after a lone CR.
struct KeyLine {
  std::string line;   // without its line end
  bool fits = false;  // it ended (or the file did) within kLongestKeyLine
};

KeyLine first_line(int fd, const std::string& name, KeyFile& file) {
  off_t start = file.regular ? lseek(fd, 0, SEEK_CUR) : 0;
  char bytes[kLongestKeyLine + 2];
  size_t have = 0, end = 0;
  KeyLine key;
  while (have < kLongestKeyLine + 1) {
    ssize_t n = read_some(fd, bytes + have, file.regular ? kLongestKeyLine + 1 - have : 1);
    if (n < 0) fail_run(message::kCannotRead, name, reason(errno));
    if (n == 0) {
      key.fits = true;
      end = have;
      break;
    }
    size_t from = have;
    have += static_cast<size_t>(n);
    const char* line_end = std::find_if(bytes + from, bytes + have, is_line_end);
    if (line_end == bytes + have) continue;
    key.fits = true;
    end = static_cast<size_t>(line_end - bytes) + 1;
    if (*line_end == '\r' && end == have) {  // an LF may follow
      ssize_t more = read_some(fd, bytes + have, 1);
      if (more < 0) fail_run(message::kCannotRead, name, reason(errno));
      have += static_cast<size_t>(more);
    }
    if (*line_end == '\r' && end < have && bytes[end] == '\n') ++end;
    break;
  }
  key.line.assign(bytes, std::find_if(bytes, bytes + end, is_line_end));
  if (file.regular) {
    file.text_start = start + static_cast<off_t>(end);
    if (lseek(fd, file.text_start, SEEK_SET) < 0) fail_run(message::kCannotRead, name, reason(errno));
  } else {
    file.read_ahead.assign(bytes + end, bytes + have);
  }
  return key;
}

// Batch mode: the key file's first line, and only that line. A key file that
// is standard input is read there, so that the text goes on after the key's
// line. A line without a number is refused: in a script, a silent key 0
// would be a failure passed as success.
int16_t key_from_file(const std::string& name, KeyFile& file) {
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_run(message::kCannotOpen, name, reason(errno));
  struct stat st, stdin_st;
  if (fstat(fd, &st) != 0) fail_run(message::kCannotOpen, name, reason(errno));
  if (S_ISDIR(st.st_mode)) fail_run(message::kCannotOpen, name, reason(EISDIR));
  if (fstat(STDIN_FILENO, &stdin_st) == 0 && same_file(st, stdin_st)) {
    close(fd);
    fd = STDIN_FILENO;
  }
  file.device = st.st_dev;
  file.inode = st.st_ino;
  file.regular = S_ISREG(st.st_mode);
  KeyLine line = first_line(fd, name, file);
  if (fd != STDIN_FILENO) close(fd);
  int16_t key = 0;
  if (!line.fits || !parse_typed_number(line.line, key)) fail_run(message::kNoKeyInFile, name);
  return key;
}

// Batch mode: a key typed unseen on the terminal tty, its prompt shown there
// (standard error may be a log); asked again until it is a number.
int16_t typed_key(int tty, std::string_view prompt) {
  std::string line;
  // A short text goes to a terminal whole.
  auto show = [tty](std::string_view text) { [[maybe_unused]] ssize_t n = ::write(tty, text.data(), text.size()); };
  for (;;) {
    if (!read_hidden_line(
            tty, [&] { show(prompt); }, line))
      fail_run(message::kKeysEnded);
    int16_t key = 0;
    if (parse_typed_number(line, key)) return key;
    show(std::string(message::kKeyIsWholeNumber) + "\n");
  }
}

// Batch mode: asked on the controlling terminal whatever the standard streams
// are, and again to confirm when encoding.
int16_t key_from_terminal(bool encoding) {
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) console_abort(message::kNoTerminalForKey, 2);
  int16_t key = typed_key(tty, kKeyPrompt);
  if (encoding && typed_key(tty, kConfirmPrompt) != key) fail_run(message::kKeysDiffer);
  close(tty);
  return key;
}

}  // namespace

LineCoding encoder_batch(const CommandLine& line, RandomGenerator& rng) {
  bool decoding = line.last_of({kEncodeId, kDecodeId}) == kDecodeId;
  std::optional<std::string> key_file = line.value(kKeyFileId);
  KeyFile file;
  rng.seed_random(key_file ? key_from_file(*key_file, file) : key_from_terminal(!decoding));
  EncoderTables tables;
  build_encoder_tables(rng, tables);
  LineCoding coding;
  coding.code = make_line_code(tables, decoding);
  coding.word = decoding ? "decoded" : "encoded";
  if (key_file) coding.key_file = std::move(file);
  return coding;
}
