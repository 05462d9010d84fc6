#include "text/byte_stream.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "text/failure.h"
#include "text/interrupts.h"

namespace vorndal {

FdStream::FdStream(int fd) : fd_(fd), may_block_(may_block(fd)) {}

std::size_t FdStream::read(char* to, std::size_t n) {
  for (;;) {
    if (may_block_) {
      wait_ready(fd_, POLLIN);
    } else {
      check_interrupt();
    }
    const ssize_t got = ::read(fd_, to, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR && errno != EAGAIN) throw_system_failure<ReadError>("read");
  }
}

FdSink::FdSink(int fd) : fd_(fd), may_block_(may_block(fd)) {}

void FdSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t piece = bytes.size();
    if (may_block_) {
      // After the wait, a piece of at most PIPE_BUF bytes goes without blocking, so that an
      // interrupt is never held off by a reader that has stopped reading.
      wait_ready(fd_, POLLOUT);
      piece = std::min<std::size_t>(piece, PIPE_BUF);
    }
    const ssize_t put = ::write(fd_, bytes.data(), piece);
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put == 0) {
      errno = ENOSPC;  // nothing stored and no reason given: the disk is full
      throw_system_failure<WriteError>("write");
    } else if (errno != EINTR && errno != EAGAIN) {
      throw_system_failure<WriteError>("write");
    }
  }
}

BackgroundSink::BackgroundSink(int fd, bool empty_first)
    : fd_(fd), sink_(fd), busy_(empty_first), thread_([this] { store_pieces(); }) {}

BackgroundSink::~BackgroundSink() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundSink::write(std::string_view bytes) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (failure_) std::rethrow_exception(failure_);
    piece_ = bytes;
    busy_ = true;
  }
  changed_.notify_all();
}

void BackgroundSink::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  if (failure_) std::rethrow_exception(failure_);
}

void BackgroundSink::store_pieces() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || ending_; });
    if (!busy_) return;
    if (!failure_) {
      const std::string_view piece = piece_;  // none: the emptying, which comes first
      lock.unlock();
      std::exception_ptr failure;
      try {
        if (piece.data() == nullptr) {
          if (::ftruncate(fd_, 0) != 0) throw_system_failure<FileRefused>("ftruncate");
        } else {
          sink_.write(piece);
        }
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      failure_ = failure;
    }
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace vorndal
