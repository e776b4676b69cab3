#pragma once
// A byte stream from a file or a descriptor, read in large blocks.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/byte_buffer.hpp"

class InputStream {
 public:
  // Bytes asked for at each read: few enough that the text read, its code
  // and the next read stay in the processor's second-level cache, so each run
  // is coded where the read left it. Measured against 256 KiB reads (256 MiB
  // of CR LF lines, coded to /dev/null): 0.10 s against 0.12 s.
  static constexpr size_t kReadSize = 1 << 16;
  // buffer_size: the most bytes one read takes; tests make it small.
  explicit InputStream(size_t buffer_size = kReadSize) : buffer_size_(buffer_size) {}
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  bool open(const std::string& name);  // an existing file that can be read, not a folder
  void adopt(int fd);                  // an open descriptor: standard input
  // Bytes already taken from the descriptor, handed out before any read.
  void read_ahead(std::string_view bytes);
  int fd() const { return fd_; }
  // The bytes read ahead and not yet taken, read anew when none are left;
  // empty at the end of the file. Valid until the next read.
  std::string_view buffered() {
    if (position_ == length_ && !refill()) return {};
    return {buffer_.data() + position_, length_ - position_};
  }
  void consume(size_t n) { position_ += n; }  // takes n bytes of buffered()
  // The bytes read ahead and not yet taken, with no read.
  std::string_view held() const { return {buffer_.data() + position_, length_ - position_}; }
  // Where in a regular file the next byte handed out lies; -1 in any other
  // file, or when that is not known.
  off_t offset() const;
  // Reading goes on at `at` in a regular file, the bytes held dropped; false
  // when the file cannot be moved in.
  bool restart_at(off_t at);
  bool read_failed() const { return read_failed_; }
  int error() const { return error_; }  // why it could not be opened or read: an errno value
  // More of the input lies beyond what was taken: read ahead, or, in a
  // regular file, not yet read. Never reads.
  bool has_more() const;

 private:
  bool refill();

  size_t buffer_size_;        // the most bytes one read takes
  int fd_ = -1;               // -1 when not open
  ByteBuffer buffer_;         // bytes read ahead
  size_t position_ = 0;       // next byte to hand out
  size_t length_ = 0;         // bytes in buffer_
  bool ended_ = false;        // a read found the end: nothing more is read
  bool read_failed_ = false;  // reading failed: taken as the end, then reported
  int error_ = 0;             // the errno of a failed open or read
};
