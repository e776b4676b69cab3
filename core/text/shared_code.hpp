#pragma once
// Long texts read and coded by several threads at once. A line's code
// depends on nothing before it, so a file's next stretch is cut into pieces
// that each thread reads for itself: a piece starts at the first line start
// in its stretch, found by a scan from the byte before it (a CR LF pair is
// never cut), and ends where the next piece starts, read a little past its
// stretch for that. Each piece is coded into a buffer of its own, and the
// pieces are then copied in order to the output. The read's copy out of the
// page cache and the coding are shared, and the result is code_lines' own,
// byte for byte: the lines up to a stop at a Ctrl-Z or an edit, which are
// left to the line reader as they are, and so are an unfinished last line,
// a line too long for a piece, and anything after a failed read.
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "core/io/byte_buffer.hpp"
#include "core/text/line_code.hpp"
#include "core/thread/thread_crew.hpp"

class SharedCode {
 public:
  // A piece's stretch: large enough that its hand-over to a thread costs
  // little against its reading and coding, small enough to stay in the
  // thread's second-level cache from the read to the copy out.
  static constexpr size_t kPiece = 1 << 18;
  // Read past a stretch to find where the next piece starts: lines longer
  // than this at a stretch's end end the shared reading there.
  static constexpr size_t kPast = 1 << 12;
  // The most threads that share a text.
  static constexpr size_t kMostThreads = 8;

  // threads 0: as many as the processors this process may run on, less one
  // for the writer, and none shared with fewer than three. Tests give small
  // pieces and a number of threads.
  explicit SharedCode(size_t piece = kPiece, size_t past = kPast, size_t threads = 0);

  // Whether texts are shared here at all.
  bool shares() const { return threads_ > 1; }
  // The bytes one call reads at most.
  size_t stretch() const { return (piece_ + past_) * threads_; }
  // Reads the lines of the regular file fd from at (a line start, not the
  // LF of a pair) on, about stretch() bytes of them, and codes them as
  // code_lines does, with the echo too when asked. taken is the bytes of
  // the file coded, from at; the rest is the line reader's. Valid until the
  // next call.
  Coded read_and_code(const LineCode& code, int fd, off_t at, bool echo);
  // Bytes from to from + n of the last call's code, to out.
  void copy_coded(size_t from, size_t n, char* out);
  // Bytes of text coded here so far, over every call.
  size_t coded_bytes() const { return coded_bytes_; }
  // The last call's echo, in order, piece by piece.
  template <class Show>
  void show_echo(Show show) const {
    for (size_t j = 0; j < used_; ++j)
      if (pieces_[j].coded.echo_size > 0) show(std::string_view(pieces_[j].echo.data(), pieces_[j].coded.echo_size));
  }

 private:
  struct Piece {
    ByteBuffer in;           // the bytes read: from the one before its stretch, to past it
    std::string_view lines;  // the whole lines of them it codes
    bool whole = false;      // it ends where the next piece starts
    ByteBuffer out;          // its code
    ByteBuffer echo;         // and its echo
    Coded coded;             // what code_lines gave
    size_t at = 0;           // where its code goes in the whole
  };
  void read_piece(Piece& p, int fd, off_t stretch_at, bool first);

  size_t piece_;                      // see kPiece
  size_t past_;                       // see kPast
  size_t threads_;                    // threads that share a text, the caller among them; 1: none
  std::unique_ptr<ThreadCrew> crew_;  // made at the first text shared
  std::vector<Piece> pieces_;         // one a thread; their buffers are kept for the next call
  size_t used_ = 0;                   // pieces of the last call, up to the first that ended it
  size_t coded_bytes_ = 0;            // see coded_bytes
};
