#include "text/byte_stream.h"

#include <poll.h>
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

// One read of up to `n` bytes of the file `name`; nothing when it must be tried again (EINTR,
// EAGAIN).
std::optional<std::size_t> try_read(int fd, char* to, std::size_t n, const std::string& name) {
  const ssize_t got = ::read(fd, to, n);
  if (got >= 0) return static_cast<std::size_t>(got);
  if (errno != EINTR && errno != EAGAIN) throw_system_failure<ReadError>("read", Place{name});
  return std::nullopt;
}

// Reads a file that never makes the tool wait, trying again until the system answers.
std::size_t read_now(int fd, char* to, std::size_t n, const std::string& name) {
  for (;;) {
    if (const std::optional<std::size_t> got = try_read(fd, to, n, name)) return *got;
  }
}

}  // namespace

FdStream::FdStream(int fd, bool may_block, std::string name)
    : fd_(fd), may_block_(may_block), name_(std::move(name)) {}

std::size_t FdStream::read(char* to, std::size_t n) {
  for (;;) {
    if (may_block_) {
      wait_ready(fd_, POLLIN);
    } else {
      check_interrupt();
    }
    if (const std::optional<std::size_t> got = try_read(fd_, to, n, name_)) return *got;
  }
}

BackgroundStream::BackgroundStream(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

BackgroundStream::~BackgroundStream() {
  drop_read_ahead();
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::size_t BackgroundStream::read(char* to, std::size_t n) {
  check_interrupt();
  std::unique_lock lock(mutex_);
  if (ahead_to_ == nullptr) {
    lock.unlock();
    return read_now(fd_, to, n, name_);
  }
  assert(ahead_to_ == to && ahead_n_ == n);
  changed_.wait(lock, [this] { return !busy_; });
  ahead_to_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return got_;
}

void BackgroundStream::read_ahead(char* to, std::size_t n) {
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { read_blocks(); });
    } catch (const std::system_error&) {
      return;  // no thread to be had: the next read reads at once, as it would have
    }
  }
  {
    const std::lock_guard lock(mutex_);
    assert(ahead_to_ == nullptr);
    ahead_to_ = to;
    ahead_n_ = n;
    busy_ = true;
  }
  changed_.notify_all();
}

void BackgroundStream::drop_read_ahead() noexcept {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  ahead_to_ = nullptr;
  failure_ = nullptr;
}

void BackgroundStream::read_blocks() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || ending_; });
    if (!busy_) return;
    char* const to = ahead_to_;
    const std::size_t n = ahead_n_;
    lock.unlock();
    std::size_t got = 0;
    std::exception_ptr failure;
    try {
      got = read_now(fd_, to, n, name_);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    got_ = got;
    failure_ = failure;
    busy_ = false;
    changed_.notify_all();
  }
}

std::unique_ptr<ByteStream> table_stream(int fd, bool may_block, std::string name) {
  if (may_block) return std::make_unique<FdStream>(fd, true, std::move(name));
  return std::make_unique<BackgroundStream>(fd, std::move(name));
}

FdSink::FdSink(int fd, bool may_block, std::string name)
    : fd_(fd), may_block_(may_block), name_(std::move(name)) {}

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
      throw_system_failure<WriteError>("write", Place{name_});
    } else if (errno != EINTR && errno != EAGAIN) {
      throw_system_failure<WriteError>("write", Place{name_});
    }
  }
}

}  // namespace vorndal
