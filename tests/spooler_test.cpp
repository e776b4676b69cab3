// Printing through a real print scheduler, the private one that the
// print_spooler fixture starts: what the queue's device receives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "run_program.hpp"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

struct Flavour {
  const char* name;
  const char* path;
  const char* start;  // keys up to the first settling question
  const char* code;   // batch mode's option for the same key or seed
};

void PrintTo(const Flavour& f, std::ostream* os) { *os << f.name; }

// The scheduler's folder, or why there is none.
struct Scheduler {
  fs::path folder;
  std::string skipped;  // why the tests cannot run, or empty
};

Scheduler find_scheduler() {
  const char* state = std::getenv("TANGLE_SPOOLER");
  if (!state) return {{}, "TANGLE_SPOOLER is not set: run these tests through ctest"};
  std::string text = read_file(state);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.empty()) return {{}, std::string("no print scheduler state in ") + state};
  if (text.rfind("skip: ", 0) == 0) return {{}, text.substr(6)};
  return {text, {}};
}

class RealSpooler : public ::testing::TestWithParam<Flavour> {
 protected:
  void SetUp() override {
    scheduler = find_scheduler();
    if (!scheduler.skipped.empty()) GTEST_SKIP() << "no print scheduler: " << scheduler.skipped;
    static int tests_here = 0;  // a queue of its own for each test, in any process
    queue = "tangle_" + std::to_string(getpid()) + "_" + std::to_string(++tests_here);
    jobs = scheduler.folder / "jobs" / queue;
    ASSERT_EQ(spooler("lpadmin -p " + queue + " -E -v tangletest:" + jobs.string()), "");
  }
  void TearDown() override {
    if (!queue.empty()) spooler("lpadmin -x " + queue);
  }

  // A command of the spooler's against this scheduler; what it printed.
  std::string spooler(const std::string& command) const {
    std::string line = "CUPS_SERVER=" + socket() + " " + command + " 2>&1";
    std::string out;
    FILE* p = popen(line.c_str(), "r");
    if (!p) return "popen failed";
    std::array<char, 4096> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), p)) > 0) out.append(chunk.data(), n);
    pclose(p);
    return out;
  }
  std::string socket() const { return (scheduler.folder / "cups.sock").string(); }
  std::vector<std::string> env() const { return {"CUPS_SERVER=" + socket(), "PRINTER=" + queue}; }

  RunResult run(std::vector<std::string> args, const std::string& keys, const std::string& path = {}) {
    return run_program(GetParam().path, {std::move(args), GetParam().start + keys, dir.path(), path, {}, env()});
  }

  // Every job this queue ever had, completed ones included.
  std::string job_list() const { return spooler("lpstat -W all -o " + queue); }

  // The bytes the device received once the queue's one job is done.
  std::string printed() const {
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (spooler("lpstat -W completed -o " + queue).empty()) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "no job completed within a minute: " << job_list();
        return {};
      }
      std::this_thread::sleep_for(50ms);
    }
    return read_file(jobs);
  }

  Scheduler scheduler;
  std::string queue;
  fs::path jobs;  // where the queue's device appends each job
  TempDir dir;
};

// Printable text, controls, bytes above 127, and a first line that an auto-typing
// spooler would take for PostScript: a raw queue passes every byte.
const std::string kText =
    "%!PS-Adobe-3.0\r\nTabs\tand \x01 \x7f controls\r\n\xc3\xa9t\xe9 \xff\r\n\r\n"
    "The quick brown fox jumps over the lazy dog. 0123456789\r\n";

TEST_P(RealSpooler, TheQueueGetsTheLinesThenOneFormFeed) {
  dir.write("in.txt", kText);
  RunResult r = run({"in.txt", "out.txt"}, "y");
  ASSERT_EQ(r.status, 0) << r.console;
  std::string file = dir.read("out.txt");
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(file.back(), '\x1a');
  std::string job = printed();
  EXPECT_EQ(job.size(), file.size());
  EXPECT_TRUE(job == file.substr(0, file.size() - 1) + "\f");
}

TEST_P(RealSpooler, LpWhenThereIsNoLpr) {
  dir.write("in.txt", kText);
  RunResult r = run({"in.txt", "out.txt"}, "n");
  ASSERT_EQ(r.status, 0) << r.console;
  std::string file = dir.read("out.txt");
  std::string lp = spooler("command -v lp");
  ASSERT_FALSE(lp.empty());
  lp.pop_back();
  fs::create_directory(dir / "bin");
  fs::create_symlink(lp, dir / "bin" / "lp");
  r = run({"in.txt"}, "n", (dir / "bin").string());  // printer only, nothing but lp on PATH
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(printed() == file.substr(0, file.size() - 1) + "\f");
  EXPECT_EQ(r.console.find("request id"), std::string::npos);  // lp's own news is not shown
}

TEST_P(RealSpooler, AbortsQueueNoJob) {
  dir.write("in.txt", kText);
  RunResult r = run({"missing.txt"}, "n");  // the printer is ready, the input is not
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Cannot open missing.txt!!  Program aborted.\n"}));
  r = run({}, "n");  // the keys end at the input question
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Keyboard input ended!!  Program aborted.\n"}));
  EXPECT_EQ(job_list(), "");
  EXPECT_FALSE(fs::exists(jobs));
}

// Writes all the bytes into the FIFO as the program reads them; the FIFO stays
// open, so the text has not ended. The descriptor, or -1 if the program stopped reading.
int feed(const fs::path& fifo, const std::string& bytes) {
  auto deadline = std::chrono::steady_clock::now() + 60s;
  int fd;
  while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(10ms);  // the program has not opened it yet
  }
  for (size_t done = 0; done < bytes.size();) {
    pollfd p{fd, POLLOUT, 0};
    ssize_t n = poll(&p, 1, 60000) > 0 ? write(fd, bytes.data() + done, bytes.size() - done) : 0;
    if (n < 0 && errno == EAGAIN) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return fd;
}

// The queue is asked for at the printer step: one that does not exist ends
// the run there, in the scheduler's words, before the text is read and
// before the output is emptied.
TEST_P(RealSpooler, AQueueThatDoesNotExistIsRefusedBeforeTheText) {
  dir.write("in.txt", kText);
  dir.write("kept.txt", "kept");
  dir.write("key", "1234\n");
  std::string name = GetParam().name;
  const std::string not_ready = name + ": Printer is not ready!!  Program aborted.\n" + name + ": ";
  struct Case {
    std::vector<std::string> args;  // after the option for the key or the seed
    std::vector<std::string> env;   // beside the scheduler's address
    std::string console;
  };
  const std::string server = "CUPS_SERVER=" + socket();
  const Case cases[] = {
      {{"-P", "no_such_queue", "in.txt", "kept.txt"},
       {server, "PRINTER=" + queue},
       not_ready + "lpstat: Invalid destination name in list \"no_such_queue\".\n"},
      {{"-p", "in.txt", "kept.txt"},
       {server, "PRINTER=no_such_queue"},
       not_ready + "lpstat: error - PRINTER environment variable names non-existent destination "
                   "\"no_such_queue\".\n"},
      {{"-p", "in.txt", "new.txt"},
       {server, "LPDEST=no_such_queue"},
       not_ready + "lpstat: error - LPDEST environment variable names non-existent destination "
                   "\"no_such_queue\".\n"},
      {{"-p", "in.txt", "new.txt"}, {server}, not_ready + "no system default destination\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {GetParam().code};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunOptions options{args, {}, dir.path(), {}, {}, c.env};
    options.no_terminal = true;
    RunResult r = run_program(GetParam().path, options);
    EXPECT_EQ(r.status, 1) << c.console;
    EXPECT_EQ(r.console, c.console);
    EXPECT_EQ(dir.read("kept.txt"), "kept");
    EXPECT_FALSE(fs::exists(dir / "new.txt"));
  }
  // The dialogue, with the printer alone: the input is never asked for.
  dir.write("out.txt", "old");
  std::vector<std::string> settings = {server, "PRINTER=no_such_queue"};
  RunResult r = run_program(GetParam().path,
                            {{}, GetParam().start + std::string("n") + "in.txt\n", dir.path(), {}, {}, settings});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"Printer is not ready!!  Program aborted.\n"
                                          "lpstat: error - PRINTER environment variable names"}))
      << r.console;
  EXPECT_EQ(r.console.find("of the input file"), std::string::npos) << r.console;
  // And beside a file: the file is left as it was.
  r = run_program(GetParam().path,
                  {{"in.txt", "out.txt"}, GetParam().start + std::string("y"), dir.path(), {}, {}, settings});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"(Y or N) y\nPrinter is not ready!!  Program aborted.\n"}));
  EXPECT_EQ(dir.read("out.txt"), "old");
  EXPECT_EQ(job_list(), "");
}

// A queue removed after the printer step is a failed write in the spooler's words.
TEST_P(RealSpooler, AQueueRemovedMidTextIsAFailedWriteInTheSpoolersWords) {
  ASSERT_EQ(mkfifo((dir / "text").c_str(), 0600), 0);
  RunResult r =
      run_program(GetParam().path,
                  {{"text", "out.txt"}, GetParam().start + std::string("y"), dir.path(), {}, {}, env(), [&](pid_t) {
                     int fd = feed(dir / "text", kText);
                     spooler("lpadmin -x " + queue);
                     if (fd >= 0) close(fd);
                   }});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(appear_in_order(r.console, {"\nCannot write to printer!!  Program aborted.\nlpr: "})) << r.console;
  EXPECT_EQ(r.console.find("holds only"), std::string::npos);
  EXPECT_EQ(dir.read("out.txt").back(), '\x1a');  // the file is whole
}

TEST_P(RealSpooler, BatchModePrintsOnTheQueueItNames) {
  dir.write("in.txt", kText);
  dir.write("key", "1234\n");
  RunResult r = run({"in.txt", "out.txt"}, "n");
  ASSERT_EQ(r.status, 0) << r.console;
  std::string file = dir.read("out.txt");
  // PRINTER names a queue that does not exist: the option's queue is the one used.
  std::vector<std::string> settings = env();
  settings.push_back("PRINTER=no_such_queue");
  r = run_program(GetParam().path, {{GetParam().code, "-P", queue, "in.txt"}, {}, dir.path(), {}, {}, settings});
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(printed() == file.substr(0, file.size() - 1) + "\f");
}

TEST_P(RealSpooler, SigtermMidTextQueuesNoJob) {
  // Four times the program's buffers: much of it has gone to the spool file.
  std::string text;
  while (text.size() < (1u << 20)) text += "A line of text on its way to the printer.\r\n";
  ASSERT_EQ(mkfifo((dir / "text").c_str(), 0600), 0);
  bool fed = false;
  RunResult r = run_program(GetParam().path,
                            {{"text"}, GetParam().start + std::string("n"), dir.path(), {}, {}, env(), [&](pid_t pid) {
                               int fd = feed(dir / "text", text);
                               fed = fd >= 0;
                               kill(pid, SIGTERM);
                               if (fed) close(fd);
                             }});
  EXPECT_TRUE(fed);
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(job_list(), "");
  EXPECT_FALSE(fs::exists(jobs));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, RealSpooler,
                         ::testing::Values(Flavour{"tanglenote", TANGLENOTE_PATH, "ab*1234\ne", "--key-file=key"},
                                           Flavour{"tangleword", TANGLEWORD_PATH, "ab*R1234\n", "--seed=1234"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace

// The puzzle sheet, printed: the same Linux text as its file, then one form feed.
class SheetSpooler : public RealSpooler {};

TEST_P(SheetSpooler, TheSheetIsPrintedAsItsFileHoldsIt) {
  dir.write("in.txt", "Sphinx of black quartz, judge my vow.\r\nA second line.\r\n");
  RunResult r =
      run_program(GetParam().path,
                  {{"--sheet", "-s", "12", "--give=2", "-p", "in.txt", "sheet.txt"}, {}, dir.path(), {}, {}, env()});
  ASSERT_EQ(r.status, 0) << r.console;
  std::string file = dir.read("sheet.txt");
  ASSERT_NE(file.find("  A  B  C"), std::string::npos) << file;
  EXPECT_EQ(file.find('\r'), std::string::npos);
  EXPECT_TRUE(printed() == file + "\f");
}

INSTANTIATE_TEST_SUITE_P(Tangleword, SheetSpooler,
                         ::testing::Values(Flavour{"tangleword", TANGLEWORD_PATH, "", "--seed=1234"}),
                         [](const auto& instance) { return std::string(instance.param.name); });
