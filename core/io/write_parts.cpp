#include "core/io/write_parts.hpp"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/io/descriptors.hpp"

int write_parts(int fd, std::span<const iovec> parts, size_t most_a_write, bool stop_on_signal) {
  size_t part = 0, done = 0;  // the next byte to write: done bytes into parts[part]
  auto skip_written = [&] {
    while (part < parts.size() && done == parts[part].iov_len) ++part, done = 0;
  };
  iovec batch[IOV_MAX];
  for (skip_written(); part < parts.size();) {
    // The next write: from where it stands, through whole parts, up to most_a_write bytes.
    int count = 0;
    size_t size = 0;
    for (size_t i = part; i < parts.size() && count < IOV_MAX && size < most_a_write; ++i) {
      const size_t skip = i == part ? done : 0;
      const size_t n = std::min(parts[i].iov_len - skip, most_a_write - size);
      if (n > 0) batch[count++] = {static_cast<char*>(parts[i].iov_base) + skip, n};
      size += n;
    }
    const ssize_t n = count == 1 ? ::write(fd, batch[0].iov_base, batch[0].iov_len) : ::writev(fd, batch, count);
    if (n < 0 && errno == EINTR && !(stop_on_signal && signal_pending())) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    for (size_t left = static_cast<size_t>(n); left > 0; skip_written()) {
      const size_t step = std::min(left, parts[part].iov_len - done);
      done += step;
      left -= step;
    }
    skip_written();
    if (stop_on_signal && signal_pending() && part < parts.size()) return EINTR;
  }
  return 0;
}
