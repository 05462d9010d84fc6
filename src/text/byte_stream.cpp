#include "text/byte_stream.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

#include "text/failure.h"
#include "text/interrupts.h"

namespace vorndal {

namespace {

// One read of up to `n` bytes of the file of `place`; nothing when it must be tried again (EINTR,
// EAGAIN).
std::optional<std::size_t> try_read(int fd, char* to, std::size_t n, const Place& place) {
  const ssize_t got = ::read(fd, to, n);
  if (got >= 0) return static_cast<std::size_t>(got);
  if (errno != EINTR && errno != EAGAIN) throw_system_failure<ReadError>("read", place);
  return std::nullopt;
}

}  // namespace

FdStream::FdStream(int fd, bool may_block, Place place)
    : fd_(fd), may_block_(may_block), place_(std::move(place)) {}

std::size_t FdStream::read(char* to, std::size_t n) {
  if (may_block_) let_in_interrupts();
  for (;;) {
    if (may_block_) {
      wait_ready(fd_, POLLIN);
    } else {
      check_interrupt();
    }
    if (const std::optional<std::size_t> got = try_read(fd_, to, n, place_)) return *got;
  }
}

FdSink::FdSink(int fd, bool may_block, Place place)
    : fd_(fd), may_block_(may_block), place_(std::move(place)) {}

void FdSink::write(std::string_view bytes) {
  if (may_block_) let_in_interrupts();
  while (!bytes.empty()) {
    std::size_t piece = bytes.size();
    if (may_block_) {
      // After the wait, a piece of at most PIPE_BUF bytes goes without blocking, so that an
      // interrupt is never held off by a reader that has stopped reading.
      wait_ready(fd_, POLLOUT);
      piece = std::min<std::size_t>(piece, PIPE_BUF);
    } else {
      check_interrupt();
    }
    const ssize_t put = ::write(fd_, bytes.data(), piece);
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put == 0) {
      errno = ENOSPC;  // nothing stored and no reason given: the disk is full
      throw_system_failure<WriteError>("write", place_);
    } else if (errno != EINTR && errno != EAGAIN) {
      throw_system_failure<WriteError>("write", place_);
    }
  }
}

std::size_t write_without_waiting(int fd, bool may_block, std::string_view bytes) {
  std::size_t stored = 0;
  while (stored < bytes.size()) {
    std::size_t piece = bytes.size() - stored;
    if (may_block) {
      pollfd watched{fd, POLLOUT, 0};
      const timespec no_wait{0, 0};
      // No signal mask: the signals stay blocked, and a ppoll that finds no room at once ends it.
      const int ready = ::ppoll(&watched, 1, &no_wait, nullptr);
      if (ready <= 0 || (watched.revents & POLLOUT) == 0) break;
      piece = std::min<std::size_t>(piece, PIPE_BUF);
    }
    const ssize_t put = ::write(fd, bytes.data() + stored, piece);
    if (put > 0) {
      stored += static_cast<std::size_t>(put);
    } else if (put == 0 || !may_block || errno != EAGAIN) {
      break;  // any refusal, or a file that would make the run wait but for the poll's word
    }
  }
  return stored;
}

}  // namespace vorndal
