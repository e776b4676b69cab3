#include "core/text/shared_code.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/text/text_bytes.hpp"
#include "core/thread/work_threads.hpp"

namespace {

// The bytes from at that one read or more give, up to size: fewer at the
// end of the file, none after a failure (the line reader meets it itself).
size_t read_at(int fd, char* data, size_t size, off_t at) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = pread(fd, data + got, size - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;  // every signal is blocked on the crew's threads
    if (n < 0) return 0;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

// Whether a line starts at q in bytes (q > 0): a line end before it, and not
// the CR of a pair whose LF is at q. At the end of the bytes only an LF is
// known to end its line: more may follow a CR, as the file stands or grows.
bool starts_line(std::string_view bytes, size_t q) {
  const char before = bytes[q - 1];
  if (before == kLineFeed) return true;
  return before == kReturn && q < bytes.size() && bytes[q] != kLineFeed;
}

// The first line start at from or after it (from > 0), or npos.
size_t first_line_start(std::string_view bytes, size_t from) {
  for (size_t q = from; q <= bytes.size(); ++q)
    if (starts_line(bytes, q)) return q;
  return std::string_view::npos;
}

// The last line start after from, or from.
size_t last_line_start(std::string_view bytes, size_t from) {
  for (size_t q = bytes.size(); q > from; --q)
    if (starts_line(bytes, q)) return q;
  return from;
}

}  // namespace

SharedCode::SharedCode(size_t piece, size_t past, size_t threads)
    : piece_(std::max<size_t>(piece, 1)),
      past_(std::max<size_t>(past, 1)),
      threads_(threads),
      threads_given_(threads > 0) {
  if (threads_ == 0) {
    const size_t processors = usable_processors();
    threads_ = processors < 3 ? 1 : std::min(processors - 1, kMostThreads);
  }
  pieces_a_stretch_ = threads_ > 1 ? threads_ * kPiecesAThread : 1;
}

// A piece's stretch is [stretch_at, stretch_at + piece_); it is read from
// the byte before (the first piece's starts a line) to past_ beyond.
void SharedCode::read_piece(Piece& p, int fd, off_t stretch_at, bool first) const {
  const size_t before = first ? 0 : 1;
  const size_t got = read_at(fd, p.in.data(), p.in.size(), stretch_at - static_cast<off_t>(before));
  const std::string_view bytes(p.in.data(), got);
  const size_t start = first ? 0 : first_line_start(bytes, 1);
  p.lines = {};
  p.whole = false;
  if (start == std::string_view::npos) return;
  size_t end = before + piece_ <= got ? first_line_start(bytes, before + piece_) : std::string_view::npos;
  p.whole = end != std::string_view::npos;
  if (!p.whole) end = last_line_start(bytes, start);
  p.lines = bytes.substr(start, end - start);
}

void SharedCode::share_among_at_most(size_t threads) {
  if (crew_ || threads_given_ || threads_ <= threads) return;
  threads_ = std::max<size_t>(threads, 1);
  pieces_a_stretch_ = threads_ > 1 ? threads_ * kPiecesAThread : 1;
}

void SharedCode::begin(const LineCode& code, int fd, off_t at, bool echo) {
  if (!crew_) crew_ = std::make_unique<ThreadCrew>(threads_ - 1);
  begun_ = ended_ ^ 1;
  Stretch& s = stretches_[begun_];
  // Buffers grow here, on this thread: a lack of memory is met where it is handled.
  s.pieces.resize(pieces_a_stretch_);
  for (Piece& p : s.pieces) {
    const size_t n = piece_ + past_ + 1;
    if (p.in.size() < n) p.in.resize(n);
    if (p.out.size() < coded_room(n, n)) p.out.resize(coded_room(n, n));
    if (echo && p.echo.size() < echo_room(n, n)) p.echo.resize(echo_room(n, n));
  }
  s.work = [this, &s, &code, fd, at, echo](size_t j) {
    Piece& p = s.pieces[j];
    read_piece(p, fd, at + static_cast<off_t>(j * piece_), j == 0);
    p.coded = code_lines(code, p.lines, p.out.data(), echo ? p.echo.data() : nullptr);
    if (!echo) p.coded.echo_size = 0;
  };
  crew_->start(s.pieces.size(), s.work);
}

Coded SharedCode::end() {
  crew_->finish();
  ended_ = begun_;
  Stretch& s = stretches_[ended_];
  // The whole is the pieces in order, up to the first that stopped short
  // or does not end where the next starts.
  Coded whole;
  s.used = 0;
  coded_parts_.clear();
  while (s.used < s.pieces.size()) {
    Piece& p = s.pieces[s.used++];
    if (p.coded.size > 0) coded_parts_.emplace_back(p.out.data(), p.coded.size);
    whole.size += p.coded.size;
    whole.left_out += p.coded.left_out;
    whole.echo_size += p.coded.echo_size;
    whole.taken += p.coded.taken;
    if (p.coded.taken < p.lines.size() || !p.whole) break;
  }
  coded_bytes_ += whole.taken;
  return whole;
}
