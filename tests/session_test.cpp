// The session's steps in-process, against files in a temporary folder: the
// opens in their order and under their messages, the same-file rules, the
// line loop and what an abort leaves in the outputs.
#include "run/session.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "core/io/write_parts.hpp"
#include "core/thread/work_threads.hpp"
#include "run/batch.hpp"
#include "run_program.hpp"

namespace {

// 'a' at an even place becomes 'x', 'b' at an odd place 'y'; every other
// byte stays; a line end becomes CR LF.
LineCode test_code() {
  LineCode code;
  for (int b = 0; b < 256; ++b)
    code.even[static_cast<size_t>(b)] = code.odd[static_cast<size_t>(b)] = static_cast<char>(b);
  code.even['a'] = 'x';
  code.odd['b'] = 'y';
  code.line_end[0] = '\r';
  code.line_end[1] = '\n';
  code.line_end_size = 2;
  return code;
}

class SessionTest : public ::testing::Test {
 protected:
  // A batch run's session writing the file out from the file in.
  void name_streams(const std::string& in, const std::string& out) {
    s.input_from_file = true;
    s.input_name = (dir / in).string();
    s.output_to_file = true;
    s.output_name = (dir / out).string();
  }
  // The message the run would abort with, or none when the step succeeded.
  template <typename Step>
  std::optional<std::string> failure_of(Step step) {
    try {
      step();
    } catch (const RunFailure& failure) {
      return abort_message(s, failure);
    }
    return std::nullopt;
  }
  std::optional<std::string> open_all(const std::optional<AnswerKey>& key = std::nullopt) {
    return failure_of([&] { open_batch_streams(s, "", false, false, key); });
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  // A session of its own for each case.
  void fresh_session() { session.emplace(LineReader::Echo{}); }

  TempDir dir;
  std::optional<Session> session{std::in_place, LineReader::Echo{}};
  Session& s = *session;  // emplace keeps its place
};

// A failed open, or two streams that are one file, ends the run before
// anything is emptied, under the message of the first stream in the order:
// output, input, answer key.
TEST_F(SessionTest, OpensInTheirOrderAndEmptyNothingUntilAllAreOpen) {
  struct Case {
    const char* name;
    const char* in;   // the input file's name; "in" is made, others are not
    const char* out;  // the output file's name; "out" is made
    const char* key;  // the answer key's name, or nullptr for none
    std::string message;
  };
  const std::string missing = "\n(No such file or directory)";
  const Case cases[] = {
      {"input missing", "none", "out", nullptr, "Cannot open " + path("none") + "!!  Program aborted." + missing},
      {"output first", "none", "nodir/out", nullptr,
       "Can't open " + path("nodir/out") + "!!  Program aborted." + missing},
      {"input before key", "none", "out", "nodir/key",
       "Cannot open " + path("none") + "!!  Program aborted." + missing},
      {"key missing", "in", "out", "nodir/key", "Can't open " + path("nodir/key") + "!!  Program aborted." + missing},
      {"input is output", "out", "out", nullptr, "Input and output are the same file!!  Program aborted."},
      {"key is input", "in", "out", "in", "The answer key and the input are the same file!!  Program aborted."},
      {"key is output", "in", "out", "out", "The answer key and the output are the same file!!  Program aborted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("in", "ab\r\n");
    dir.write("out", "kept");
    fresh_session();
    name_streams(c.in, c.out);
    std::optional<AnswerKey> key;
    if (c.key) key = AnswerKey{path(c.key), "the key\n"};
    EXPECT_EQ(open_all(key).value_or("(no failure)"), c.message);
    abandon(s);
    EXPECT_EQ(dir.read("out"), "kept") << "emptied before every stream was open";
    EXPECT_EQ(dir.read("in"), "ab\r\n");
  }
}

// Every line coded in turn; the end marker last; the answer key written whole.
// A stream that is not open fails at the first write, however it came not
// to be: never opened, its open failed, or closed. Run apart, so a write
// that never returns ends at the alarm and fails the test.
TEST(OutputStreamTest, AWriteToAStreamNotOpenFailsAtOnce) {
  TempDir dir;
  const struct {
    const char* name;
    std::function<void(OutputStream&)> make;
    int error;
  } cases[] = {
      {"never opened", [](OutputStream&) {}, EBADF},
      {"open failed", [&](OutputStream& out) { out.open_file((dir / "nodir/out").string()); }, ENOENT},
      {"closed",
       [&](OutputStream& out) {
         out.open_file((dir / "out").string());
         out.close();
       },
       EBADF},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          alarm(5);
          OutputStream out;
          c.make(out);
          out.write(std::string(100000, 'x'));
          out.put('y');
          std::memset(out.room(10), 'z', 10);
          out.commit(10);
          out.deliver();
          std::exit(out.failed() && out.error() == c.error ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.name;
  }
  EXPECT_EQ(read_file(dir / "out"), "");
}

// Whether the file system of dir reserves room past a file's end at all.
bool reserves_room(const TempDir& dir) {
  const std::string name = (dir / "probe").string();
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const bool reserves = fd >= 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, 1 << 20) == 0;
  if (fd >= 0) close(fd);
  unlink(name.c_str());
  return reserves;
}

// Bytes in several places come out in order, after what the stream held
// and before what it is handed next: behind on its thread to a file, now to
// a pipe and to a device, whatever the largest write. Room reserved for a
// long text is given back at the close, where this stream's writes end the
// file; a file opened to append reserves none.
TEST(OutputStreamTest, PartsInPlaceGoInOrderAndReservedRoomIsGivenBack) {
  TempDir dir;
  const std::string big(3u << 20, 'm');
  const std::vector<std::string_view> parts = {"", "ab", "", big, "z"};
  const std::string whole = "held" + std::string("ab") + big + "z" + "tail";
  auto blocks_past = [](const std::string& name) {
    struct stat st;
    EXPECT_EQ(stat(name.c_str(), &st), 0);
    return static_cast<long long>(st.st_blocks) * 512 - st.st_size;
  };
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "appending" : "a file of its own");
    const std::string name = (dir / (append ? "appended" : "own")).string();
    OutputStream out;
    if (append) {
      dir.write("appended", "");
      out.adopt(open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    } else {
      ASSERT_TRUE(out.open_file(name));
    }
    out.reserve(64u << 20);
    EXPECT_LT(blocks_past(name), append ? (1 << 20) : (64 << 20) + 1);
    if (!append && reserves_room(dir)) {
      EXPECT_GE(blocks_past(name), 32 << 20);
    }
    out.write("held");
    out.write_in_place(parts);
    out.write("tail");
    ASSERT_TRUE(out.close());
    EXPECT_TRUE(read_file(name) == whole);
    EXPECT_LT(blocks_past(name), 1 << 20);
  }

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string read_back;
  std::thread reader([&] {
    char buffer[65536];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) read_back.append(buffer, static_cast<size_t>(n));
  });
  {
    OutputStream out;
    out.adopt(ends[1]);
    out.write("held");
    out.write_in_place(parts);
    out.write("tail");
    EXPECT_TRUE(out.close());
  }
  reader.join();
  close(ends[0]);
  EXPECT_TRUE(read_back == whole);

  // write_parts itself, through a pipe, a few bytes a write.
  for (size_t most : {1, 2, 3, 7}) {
    ASSERT_EQ(pipe(ends), 0);
    const char a[] = "ab", b[] = "cdefg", c[] = "h";
    const iovec list[] = {
        {nullptr, 0}, {const_cast<char*>(a), 2}, {nullptr, 0}, {const_cast<char*>(b), 5}, {const_cast<char*>(c), 1},
        {nullptr, 0}};
    EXPECT_EQ(write_parts(ends[1], list, most, false), 0);
    close(ends[1]);
    char got[16] = {};
    EXPECT_EQ(read(ends[0], got, sizeof got), 8);
    EXPECT_STREQ(got, "abcdefgh") << most;
    close(ends[0]);
  }
}

// Memory that runs out on a work thread (the new-handler called there, as
// a failed allocation calls it) ends no process there: the work stops and
// std::bad_alloc reaches the run's thread, for the run's one catch.
TEST(OutOfMemoryTest, OnAWorkThreadItReachesTheRunsThread) {
  if (usable_processors() < 2) GTEST_SKIP() << "no work thread is made on one processor";
  EXPECT_EXIT(
      {
        alarm(10);
        start_session({});
        const pthread_t run_thread = pthread_self();
        std::atomic<bool> failed{false};
        std::atomic<size_t> after{0};  // pieces begun after the failure
        try {
          run_in_pieces(1000, 1, [&](size_t, size_t) {
            if (failed) ++after;
            if (!pthread_equal(pthread_self(), run_thread)) {
              failed = true;
              std::get_new_handler()();
            }
            while (!failed) std::this_thread::yield();  // the run's thread leaves the work to the others
          });
        } catch (const std::bad_alloc&) {
          std::exit(after < 10 ? 7 : 8);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST_F(SessionTest, TheLineLoopCodesEveryLineAndTheEndMarksTheFile) {
  dir.write("in", "ab\r\nba\r\naab\r\n");
  dir.write("out", "an older and longer text");
  name_streams("in", "out");
  ASSERT_EQ(open_all(AnswerKey{path("key"), "the key\n"}), std::nullopt);
  EXPECT_EQ(dir.read("key"), "the key\n");
  LineCode code = test_code();
  LineRun text;
  std::optional<std::string> failed = failure_of([&] {
    while (read_file_text(s, text)) write_text(s, code, text);
    finish_outputs(s);
  });
  EXPECT_EQ(failed, std::nullopt);
  EXPECT_EQ(dir.read("out"), "xy\r\nba\r\nxab\r\n\x1a");
}

// An abort once the output was emptied: the output keeps what it was handed,
// and the message says it holds only part of the text. Before that, it says
// nothing of the output.
TEST_F(SessionTest, AnAbortLeavesTheOutputWithWhatItWasHanded) {
  dir.write("out", "an older text");
  name_streams("in", "out");
  s.input_name = "/proc/self/mem";  // opens, but its first page cannot be read
  ASSERT_EQ(open_all(), std::nullopt);
  LineCode code = test_code();
  write_text(s, code, {"ab\r\n", 1});
  LineRun text;
  EXPECT_EQ(failure_of([&] { read_file_text(s, text); }).value_or("(no failure)"),
            "Cannot read /proc/self/mem!!  Program aborted.\n(Input/output error)\n" + path("out") +
                " holds only the text before the failure.");
  abandon(s);
  EXPECT_EQ(dir.read("out"), "xy\r\n");

  Session before{LineReader::Echo{}};
  before.output_to_file = true;
  before.output_name = path("out");
  before.input_name = path("none");
  EXPECT_EQ(abort_message(before, {"Cannot open x!!  Program aborted."}), "Cannot open x!!  Program aborted.");
}

// A large text goes out in blocks, each written while the next is coded: an
// abort still leaves the file holding every byte handed over, in order.
TEST_F(SessionTest, AnAbortAfterManyBlocksLeavesAllThatWasHanded) {
  dir.write("in", "");
  name_streams("in", "out");
  ASSERT_EQ(open_all(), std::nullopt);
  LineCode code = test_code();
  std::string handed;
  for (int i = 0; handed.size() < (5u << 20) + 12345; ++i) {
    // Runs of every length up to a few thousand bytes, coded in place or written whole.
    std::string piece = "line " + std::to_string(i) + std::string(static_cast<size_t>(i * 37 % 3001), '.');
    if (i % 3 == 0) {
      write_result(s, piece + "\n");
      handed += piece + "\n";
    } else {
      std::string run = piece + "\r\n" + piece + "\n";
      write_text(s, code, {run, 2});
      handed += piece + "\r\n" + piece + "\r\n";
    }
  }
  abandon(s);
  std::string file = dir.read("out");
  EXPECT_EQ(file.size(), handed.size());
  EXPECT_TRUE(file == handed);

  // A last byte handed just after a block went out, at the sizes a block
  // may have: it follows that block, however soon the run ends.
  for (size_t size : {size_t{1} << 18, size_t{1} << 20, size_t{1} << 21, (size_t{1} << 21) + 1, size_t{5} << 20}) {
    SCOPED_TRACE(size);
    fresh_session();
    name_streams("in", "out");
    ASSERT_EQ(open_all(), std::nullopt);
    std::string block(size, '.');
    write_result(s, block);
    write_result(s, "!");
    abandon(s);
    EXPECT_TRUE(dir.read("out") == block + "!");
  }
}

}  // namespace
