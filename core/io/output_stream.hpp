#pragma once
// A byte stream to a file, buffered in large blocks; a regular file is
// written a block behind on a thread of its own. A failed delivery sets a
// flag; the caller tests it where it checks writes.
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/background_writer.hpp"
#include "core/io/byte_buffer.hpp"

class OutputStream {
 public:
  OutputStream() = default;
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Creates the file, or opens an existing one keeping what it holds.
  bool open_file(const std::string& name);
  // This stream created its file and has been handed no byte yet.
  bool new_and_unwritten() const { return created_ && !handed_any_ && length_ == 0; }
  // Removes the file this stream created and never wrote, when name still
  // leads to it and it is still empty: a run that ends before its text
  // leaves nothing behind. Async-signal-safe.
  void remove_if_unwritten(const char* name) const;
  // Removes the file this stream created and closed whole, when name still
  // leads to it and it is still as it was left (its size and time of last
  // change): a file written beside a result that is then abandoned goes
  // with it. Async-signal-safe.
  void remove_if_as_left(const char* name) const;
  // A byte was handed over.
  bool handed_any() const { return handed_any_; }
  // A file of our own in folder, unlinked at once: gone with the process.
  bool open_spool(const std::string& folder);
  // Drops what a regular file held (other files, and an empty one, have
  // nothing to drop). A descriptor adopted is never emptied: it writes where it stands.
  bool truncate();
  void adopt(int fd);  // an open descriptor: standard output
  bool adopted() const { return adopted_; }
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // A stream that is not open (never, not at all, or no longer) takes
  // nothing: the write fails at once, with EBADF unless it had failed already.
  void put(char c) { write({&c, 1}); }
  void write(std::string_view bytes);
  // Room for n bytes at the end of what is held, to be filled in place and
  // handed over with commit(); only the latest room is valid. Not open, the
  // room is there and fails as write does.
  char* room(size_t n);
  void commit(size_t n) {  // n at most the room asked for
    handed_any_ = handed_any_ || n > 0;
    length_ += n;
  }
  // Bytes written from where they lie, after what is held: no copy (but
  // into a pipe). They must stay as they are until wait_for_block()
  // returns; any later write, delivery or close waits for them first.
  void write_in_place(std::span<const std::string_view> parts);
  // About bytes more are to come: a regular file takes the room for them
  // now, so that its writes find their blocks allocated (256 MiB of lines
  // written in 0.056 s against 0.075 s). The file's size stays that of what
  // is written; room not used is given back when the stream closes. A file
  // opened to append is left alone: another writer may append beside it.
  void reserve(uint64_t bytes);
  // Gives back the room reserve took past the end of what was written, where
  // this stream's writes still end the file. Async-signal-safe.
  void give_back_room();
  bool failed() const { return failed_; }
  int error() const { return error_; }  // why it failed: an errno value, or 0
  // Delivers what is held; false if anything failed so far. Once it
  // returns, every byte handed over is in the file, or the failure is known.
  bool deliver();
  // Delivers what is held and releases the stream; false if anything failed.
  bool close();
  // Waits for a block being written in the background, so that nothing is
  // written after it returns but what the stream is handed or asked to deliver.
  void wait_for_block();

 private:
  size_t block() const;  // the bytes held before they are written
  void flush();
  void write_now();
  void hand_over();
  void write_behind(std::span<const iovec> parts);
  bool start_writer();
  size_t most_a_write() const;
  void fail(int error);
  void fail_unless_open();
  void widen_pipe();

  int fd_ = -1;           // -1 when not open
  bool adopted_ = false;  // fd_ is not ours: another's file, never emptied
  bool created_ = false;  // open_file made the file
  dev_t device_ = 0;      // open_file's file, by device and inode
  ino_t inode_ = 0;
  bool handed_any_ = false;    // a byte was handed over, delivered or not
  bool closed_whole_ = false;  // close() delivered all to a file open_file made
  struct stat left_ {};        // that file as close() left it
  ByteBuffer buffer_;          // bytes handed over but not yet delivered
  size_t length_ = 0;          // bytes in buffer_
  bool failed_ = false;        // a delivery failed; nothing more is delivered
  int error_ = 0;              // the errno of that failure
  // A regular file is written a block behind, on a thread of its own.
  bool regular_ = false;      // fd_ is a regular file: full blocks go to writer_
  bool piped_ = false;        // fd_ is a pipe or a socket: written in small pieces
  size_t pipe_write_ = 0;     // their size, set with piped_
  ByteBuffer spare_;          // the block writer_ writes, or the next buffer_
  bool under_way_ = false;    // writer_ is writing spare_, and any parts written in place
  std::vector<iovec> parts_;  // the parts of the last write_in_place
  bool reserved_ = false;     // reserve took room that may lie past the end
  // Last, so that it is gone first: its end waits for the block it writes from spare_.
  std::unique_ptr<BackgroundWriter> writer_;  // made at the first full block
};
