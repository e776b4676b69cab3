#pragma once
// Bytes that lie in several places, written in order as if they were one
// block: a stretch's coded pieces go to the file from where they were coded.
#include <sys/uio.h>

#include <cstddef>
#include <span>

// The most bytes one write gives a regular file. A write of 2 MiB or more
// makes the page cache take pages of 2 MiB, and on a virtual machine that
// hands its idle memory back to the host those cost far more to get: 256 MiB
// of lines written by a writer thread while eight threads coded took 0.28 to
// 0.33 s after a pause of three seconds, against 0.08 s without the pause; in
// writes of 1 MiB, 0.09 s with the pause or without.
constexpr size_t kMostFileWrite = 1 << 20;

// Writes parts to fd in order, at most most_a_write bytes a write; 0, or the
// errno of the write that failed (what came before it was written). With
// stop_on_signal, an ending signal ends it with EINTR: a write it cut short,
// or one pending between two writes.
int write_parts(int fd, std::span<const iovec> parts, size_t most_a_write, bool stop_on_signal);
