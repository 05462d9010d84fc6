#include "text/byte_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <optional>
#include <system_error>
#include <utility>

#include "text/failure.h"
#include "text/interrupts.h"

namespace vorndal {

namespace {

// One read of up to `n` bytes; nothing when it must be tried again (EINTR, EAGAIN).
std::optional<std::size_t> try_read(int fd, char* to, std::size_t n) {
  const ssize_t got = ::read(fd, to, n);
  if (got >= 0) return static_cast<std::size_t>(got);
  if (errno != EINTR && errno != EAGAIN) throw_system_failure<ReadError>("read");
  return std::nullopt;
}

}  // namespace

FdStream::FdStream(int fd) : fd_(fd), may_block_(may_block(fd)) {}

std::size_t FdStream::read(char* to, std::size_t n) {
  for (;;) {
    if (may_block_) {
      wait_ready(fd_, POLLIN);
    } else {
      check_interrupt();
    }
    if (const std::optional<std::size_t> got = try_read(fd_, to, n)) return *got;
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

BackgroundSink::BackgroundSink(int fd, Storing storing)
    : fd_(fd),
      sink_(fd),
      writing_out_(storing == Storing::write_out),
      busy_(storing == Storing::empty_first),
      thread_([this] { store_pieces(); }) {}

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
          empty_file();
        } else {
          sink_.write(piece);
          if (writing_out_) start_writing_out();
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

void BackgroundSink::empty_file() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) throw_system_failure<FileRefused>("fstat");
  if (st.st_size == 0) return;
  if (::ftruncate(fd_, 0) != 0) throw_system_failure<FileRefused>("ftruncate");
  writing_out_ = true;
}

void BackgroundSink::start_writing_out() {
  // Offset 0 and length 0: all of the file; what is written out or under way already is passed.
  if (::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE) == 0) return;
  if (errno == EIO || errno == ENOSPC) throw_system_failure<WriteError>("sync_file_range");
  writing_out_ = false;  // not offered here: the close or the sync writes it out all the same
}

}  // namespace vorndal
