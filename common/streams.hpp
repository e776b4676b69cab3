#pragma once
// Byte streams over files and the printer spooler, buffered in large blocks.
// A failed delivery sets a flag; the caller tests it where it checks writes.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class OutputStream {
 public:
  OutputStream() = default;
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  bool open_file(const std::string& name);  // creates, or empties an existing file
  bool open_printer();                      // a pipe into lpr, started without a shell
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  void put(char c) {
    if (length_ == buffer_.size()) flush();
    buffer_[length_++] = c;
  }
  void write(std::string_view bytes);
  // Room for n bytes at the end of what is held, to be filled in place and
  // handed over with commit(); only the latest room is valid.
  char* room(size_t n);
  void commit(size_t n) { length_ += n; }  // n at most the room asked for
  bool failed() const { return failed_; }
  // Delivers what is held and releases the stream; false if anything failed,
  // the printer's spooler exiting non-zero included.
  bool close();

 private:
  void flush();

  int fd_ = -1;                 // -1 when not open
  pid_t spooler_ = -1;          // the printer's lpr process, or -1
  std::vector<char> buffer_;    // bytes handed over but not yet delivered
  size_t length_ = 0;           // bytes in buffer_
  bool failed_ = false;         // a delivery failed; nothing more is delivered
};

class InputStream {
 public:
  static constexpr size_t kReadSize = 1 << 18;  // bytes asked for at each read
  // buffer_size: the most bytes one read takes; tests make it small.
  explicit InputStream(size_t buffer_size = kReadSize) : buffer_size_(buffer_size) {}
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  bool open(const std::string& name);  // an existing file that can be read, not a folder
  int fd() const { return fd_; }
  // The bytes read ahead and not yet taken, read anew when none are left;
  // empty at the end of the file. Valid until the next read.
  std::string_view buffered() {
    if (position_ == length_ && !refill()) return {};
    return {buffer_.data() + position_, length_ - position_};
  }
  void consume(size_t n) { position_ += n; }  // takes n bytes of buffered()
  bool read_failed() const { return read_failed_; }
  // More of the input lies beyond what was taken: read ahead, or, in a
  // regular file, not yet read. Never reads.
  bool has_more() const;

 private:
  bool refill();

  size_t buffer_size_;          // the most bytes one read takes
  int fd_ = -1;                 // -1 when not open
  std::vector<char> buffer_;    // bytes read ahead
  size_t position_ = 0;         // next byte to hand out
  size_t length_ = 0;           // bytes in buffer_
  bool read_failed_ = false;    // reading failed: taken as the end, then reported
};
