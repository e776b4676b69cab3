#include "core/io/output_stream.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/io/descriptors.hpp"
#include "core/io/write_parts.hpp"

namespace {
constexpr size_t kBlock = 1 << 18;  // fewer system calls; still a small footprint
// Written behind on a thread, a block costs a hand-over and a wake-up: fewer
// and larger blocks keep both below the time the copy itself takes. A read's
// run of lines asks for room for three times its bytes (every byte might be
// a line end made CR LF), so a block this size holds several runs, not one.
// Not larger than a write (kMostFileWrite): a block of 2 MiB, written in two,
// took 0.250 s to a file on one CPU (256 MiB of lines), against 0.242 s, and
// its memory is touched for nothing more.
constexpr size_t kBehindBlock = 1 << 20;
// What one write gives a pipe or a socket. Measured through a pipe into cat
// (256 MiB, medians of nine alternating runs, a busy machine): 4 KiB writes
// took 0.42 s, 8 KiB 0.39 s, 16 KiB 0.34 s, a whole block (256 KiB or more)
// 0.41 s, where dd bs=256K took 0.33 s. A write larger than the pipe holds
// waits for the reader to empty it, and the bytes leave the cache meanwhile.
constexpr size_t kPipeWrite = 1 << 14;
// A pipe narrower than this is widened to it, and written a quarter of its
// size at a time: fewer wake-ups of either end. Through a pipe into cat
// (256 MiB of CR LF lines, medians of seven or nine alternating runs):
// unpinned 0.130 s against 0.170 s in 16 KiB writes to the kernel's 64 KiB
// pipe (64 KiB writes 0.148 s, the pipe widened alone 0.171 s), held to one
// CPU 0.243 s against 0.316 s, to two 0.231 s against 0.301 s.
constexpr int kPipeSize = 1 << 20;
}  // namespace

bool OutputStream::open_file(const std::string& name) {
  before_wait();
  // Made here or found: only a file made here may be removed at the end.
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  created_ = fd_ >= 0;
  if (fd_ < 0 && errno == EEXIST) fd_ = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
  // A link to a file yet to be made (or one removed meanwhile): made as
  // before, though not known to be ours.
  if (fd_ < 0 && errno == ENOENT) fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) {
    fail(errno);
    return false;
  }
  device_ = st.st_dev;
  inode_ = st.st_ino;
  regular_ = S_ISREG(st.st_mode);
  piped_ = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  pipe_write_ = kPipeWrite;
  if (S_ISFIFO(st.st_mode)) widen_pipe();
  buffer_.resize(block());
  return true;
}

void OutputStream::remove_if_unwritten(const char* name) const {
  if (!new_and_unwritten()) return;
  struct stat st;
  if (stat(name, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_ && st.st_size == 0)
    unlink(name);
}

void OutputStream::remove_if_as_left(const char* name) const {
  if (!closed_whole_) return;
  struct stat st;
  if (stat(name, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_ &&
      st.st_size == left_.st_size && st.st_mtim.tv_sec == left_.st_mtim.tv_sec &&
      st.st_mtim.tv_nsec == left_.st_mtim.tv_nsec)
    unlink(name);
}

void OutputStream::adopt(int fd) {
  fd_ = fd;
  adopted_ = true;
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  regular_ = known && S_ISREG(st.st_mode);
  piped_ = known && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
  pipe_write_ = kPipeWrite;
  if (known && S_ISFIFO(st.st_mode)) widen_pipe();
  buffer_.resize(block());
}

// A pipe the system will not widen, or one wider already, is written a
// quarter of its size at a time all the same.
void OutputStream::widen_pipe() {
  int size = fcntl(fd_, F_GETPIPE_SZ);
  if (size >= 0 && size < kPipeSize) {
    const int widened = fcntl(fd_, F_SETPIPE_SZ, kPipeSize);
    if (widened > 0) size = widened;
  }
  if (size > 0) pipe_write_ = std::max(kPipeWrite, static_cast<size_t>(size) / 4);
}

bool OutputStream::open_spool(const std::string& folder) {
  std::string name = folder + "/tangle-print-XXXXXX";
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    fail(errno);
    return false;
  }
  unlink(name.c_str());
  regular_ = true;
  buffer_.resize(block());
  return true;
}

bool OutputStream::truncate() {
  if (adopted_) return true;
  struct stat st;
  // An empty file is left alone: truncating even an empty one makes the file
  // system write the file back when it is closed, a wait at every run's end.
  if (fstat(fd_, &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size == 0 || ftruncate(fd_, 0) == 0)) return true;
  fail(errno);
  return false;
}

void OutputStream::fail(int error) {
  failed_ = true;
  error_ = error;
}

void OutputStream::fail_unless_open() {
  if (fd_ < 0 && !failed_) fail(EBADF);
}

void OutputStream::write(std::string_view bytes) {
  handed_any_ = handed_any_ || !bytes.empty();
  fail_unless_open();
  // Once failed, nothing more is delivered: nothing more is held.
  while (!bytes.empty() && !failed_) {
    if (length_ == buffer_.size()) flush();
    size_t n = std::min(bytes.size(), buffer_.size() - length_);
    std::memcpy(buffer_.data() + length_, bytes.data(), n);
    length_ += n;
    bytes.remove_prefix(n);
  }
}

size_t OutputStream::block() const { return regular_ ? kBehindBlock : kBlock; }

char* OutputStream::room(size_t n) {
  fail_unless_open();
  if (buffer_.size() - length_ < n) flush();
  if (buffer_.size() < n) {
    // One huge line: memory in proportion to it, once. A block being
    // written, perhaps the last huge line, is let go before this one grows.
    wait_for_block();
    spare_ = ByteBuffer();
    buffer_.resize(n);
  }
  return buffer_.data() + length_;
}

void OutputStream::flush() {
  if (regular_ && !failed_) {
    hand_over();
    return;
  }
  write_now();
}

size_t OutputStream::most_a_write() const { return piped_ ? pipe_write_ : regular_ ? kMostFileWrite : SIZE_MAX; }

// Writes what is held here and now. A pipe or a terminal may block for as
// long as its reader likes: an ending signal must be able to cut it short.
void OutputStream::write_now() {
  const iovec held = {buffer_.data(), length_};
  length_ = 0;
  if (failed_) return;
  if (int error = write_parts(fd_, {&held, 1}, most_a_write(), true)) fail(error);
}

// The block goes to the writer, and the next is filled while it is written.
// Its failure is known at the next block, or when the stream delivers or closes.
void OutputStream::hand_over() {
  wait_for_block();
  if (failed_ || length_ == 0) {
    length_ = 0;
    return;
  }
  if (!start_writer()) {
    write_now();
    return;
  }
  const iovec held = {buffer_.data(), length_};
  write_behind({&held, 1});
}

// A writer thread, made at the first block; false, and the stream writes
// itself from then on, when none can be made.
bool OutputStream::start_writer() {
  if (writer_) return true;
  writer_ = std::make_unique<BackgroundWriter>();
  if (writer_->start()) return true;
  writer_.reset();
  regular_ = false;
  return false;
}

// The parts go to the writer, what is held among them: it is kept in spare_
// while it is written.
void OutputStream::write_behind(std::span<const iovec> parts) {
  buffer_.swap(spare_);
  writer_->begin(fd_, parts);
  under_way_ = true;
  length_ = 0;
  if (buffer_.size() < block()) buffer_.resize(block());  // the first spare is empty
}

void OutputStream::write_in_place(std::span<const std::string_view> parts) {
  // Copied just before, the bytes are in this processor's cache when the
  // kernel copies them into the pipe: through a pipe into cat (256 MiB of
  // lines, medians of 15 alternating runs) 0.144 s, against 0.168 s written
  // from where the threads coded them.
  if (piped_) {
    for (std::string_view part : parts) write(part);
    return;
  }
  for (std::string_view part : parts) handed_any_ = handed_any_ || !part.empty();
  fail_unless_open();
  wait_for_block();
  parts_.clear();
  if (length_ > 0) parts_.push_back({buffer_.data(), length_});
  for (std::string_view part : parts)
    if (!part.empty()) parts_.push_back({const_cast<char*>(part.data()), part.size()});
  if (failed_ || parts_.empty()) {
    length_ = 0;
    return;
  }
  if (regular_ && start_writer()) {
    write_behind(parts_);
    return;
  }
  length_ = 0;
  if (int error = write_parts(fd_, parts_, most_a_write(), true)) fail(error);
}

void OutputStream::reserve(uint64_t bytes) {
  if (!regular_ || failed_ || fd_ < 0 || bytes == 0) return;
  const int flags = fcntl(fd_, F_GETFL);
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  if (flags < 0 || (flags & O_APPEND) || at < 0) return;
  // A failure leaves the writes to find their room as before; a file system
  // short of space may have taken part of it, which close gives back.
  if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(bytes)) == 0 || errno == ENOSPC) reserved_ = true;
}

void OutputStream::give_back_room() {
  if (!reserved_ || fd_ < 0) return;
  struct stat st;
  const off_t end = lseek(fd_, 0, SEEK_CUR);
  // Truncating to its own size frees the blocks past the end; a file
  // system that keeps them keeps room, never bytes.
  if (end >= 0 && fstat(fd_, &st) == 0 && st.st_size == end && ftruncate(fd_, end) == 0) reserved_ = false;
}

void OutputStream::wait_for_block() {
  if (!under_way_) return;
  under_way_ = false;
  int error = writer_->wait();
  if (error != 0 && !failed_) fail(error);
}

bool OutputStream::deliver() {
  wait_for_block();
  if (fd_ >= 0 && length_ > 0) write_now();
  return !failed_;
}

bool OutputStream::close() {
  if (fd_ < 0) return !failed_;
  deliver();
  give_back_room();
  bool known = created_ && !failed_ && fstat(fd_, &left_) == 0;
  if (::close(fd_) != 0 && !failed_) fail(errno);
  closed_whole_ = known && !failed_;
  fd_ = -1;
  return !failed_;
}
