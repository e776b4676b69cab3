#pragma once
// Long texts read and coded by several threads at once. A line's code
// depends on nothing before it, so a file's next stretch is cut into pieces
// that each thread reads for itself: a piece starts at the first line start
// in its stretch, found by a scan from the byte before it (a CR LF pair is
// never cut), and ends where the next piece starts, read a little past its
// stretch for that. Each piece is coded into a buffer of its own, and the
// pieces are then written in order, from there, while the threads read and
// code the next stretch. The read's copy out of the page cache and the
// coding are shared, and the result is code_lines' own,
// byte for byte: the lines up to a stop at a Ctrl-Z or an edit, which are
// left to the line reader as they are, and so are an unfinished last line,
// a line too long for a piece, and anything after a failed read.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/io/byte_buffer.hpp"
#include "core/text/line_code.hpp"
#include "core/thread/thread_crew.hpp"

class SharedCode {
 public:
  // A piece's stretch: large enough that a piece costs little more than its
  // reading and coding, small enough that a thread held up by another
  // process delays little. Measured on 256 MiB of CR LF lines, coded to
  // /dev/null by 8 threads (medians of seven alternating runs, dd 0.025 s):
  // 4 pieces of 64 KiB a thread 0.038 s, 3 0.040 s, 2 0.042 s; 2 of 128 KiB
  // 0.049 s, 4 of 128 KiB 0.047 s, 2 of 256 KiB 0.050 s; 4 threads 0.064 s.
  static constexpr size_t kPiece = 1 << 16;
  // Read past a stretch to find where the next piece starts: lines longer
  // than this at a stretch's end end the shared reading there.
  static constexpr size_t kPast = 1 << 12;
  // The most threads that share a text.
  static constexpr size_t kMostThreads = 8;
  // Pieces a stretch gives each thread: a thread another process holds up
  // then delays only the piece it has, while the others take the rest.
  static constexpr size_t kPiecesAThread = 4;

  // threads 0: as many as the processors this process may run on, less one
  // for the writer, and none shared with fewer than three. Tests give small
  // pieces and a number of threads.
  explicit SharedCode(size_t piece = kPiece, size_t past = kPast, size_t threads = 0);

  // Before the first stretch: at most threads share it (the caller among
  // them), unless the number was given.
  void share_among_at_most(size_t threads);
  // Whether texts are shared here at all.
  bool shares() const { return threads_ > 1; }
  // The bytes of a stretch, before its last line runs on to its end.
  size_t stretch() const { return piece_ * pieces_a_stretch_; }
  // Starts reading the lines of the regular file fd from at (a line start,
  // not the LF of a pair) on, about stretch() bytes of them, and coding
  // them as code_lines does, with the echo too when asked, on the threads:
  // the caller may meanwhile write the stretch that ended before. One
  // stretch at a time.
  void begin(const LineCode& code, int fd, off_t at, bool echo);
  // Waits for the stretch begun. taken is the bytes of the file coded from
  // its start; the rest is the line reader's. Its code and echo are then
  // what coded_parts and show_echo give, until the next end after that.
  Coded end();
  // The last stretch ended's code, in order, piece by piece where it lies:
  // valid until the next stretch after it begins.
  const std::vector<std::string_view>& coded_parts() const { return coded_parts_; }
  // Bytes of text coded here so far, over every stretch.
  size_t coded_bytes() const { return coded_bytes_; }
  // The last stretch ended's echo, in order, piece by piece.
  template <class Show>
  void show_echo(Show show) const {
    const Stretch& done = stretches_[ended_];
    for (size_t j = 0; j < done.used; ++j)
      if (done.pieces[j].coded.echo_size > 0)
        show(std::string_view(done.pieces[j].echo.data(), done.pieces[j].coded.echo_size));
  }

 private:
  struct Piece {
    ByteBuffer in;           // the bytes read: from the one before its stretch, to past it
    std::string_view lines;  // the whole lines of them it codes
    bool whole = false;      // it ends where the next piece starts
    ByteBuffer out;          // its code
    ByteBuffer echo;         // and its echo
    Coded coded;             // what code_lines gave
  };
  // Two, so that one is written while the other is read and coded.
  struct Stretch {
    std::vector<Piece> pieces;         // their buffers are kept for the next stretch
    size_t used = 0;                   // pieces up to the first that ended the stretch
    std::function<void(size_t)> work;  // what a thread does with a piece
  };
  void read_piece(Piece& p, int fd, off_t stretch_at, bool first) const;

  size_t piece_;                               // see kPiece
  size_t past_;                                // see kPast
  size_t threads_;                             // threads that share a text, the caller among them; 1: none
  bool threads_given_;                         // threads_ was given, not found from the machine
  size_t pieces_a_stretch_;                    // pieces read and coded at a time
  Stretch stretches_[2];                       // the one begun and the one ended before it
  size_t begun_ = 0;                           // the one begun last
  size_t ended_ = 0;                           // the one ended last
  size_t coded_bytes_ = 0;                     // see coded_bytes
  std::vector<std::string_view> coded_parts_;  // see coded_parts
  // Last, so that it is gone first: its end waits for the stretch under way.
  std::unique_ptr<ThreadCrew> crew_;  // made at the first stretch
};
