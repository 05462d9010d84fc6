#include "text/io.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "text/failure.h"

namespace vorndal {

namespace {

// The one piece of mutable global state: set by the signal handler, read by the I/O waits.
volatile std::sig_atomic_t interrupt_arrived = 0;

extern "C" void note_interrupt(int) {
  interrupt_arrived = 1;
}

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Regular files and block devices deliver or store bytes without waiting on anyone.
bool may_block(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return true;
  return !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode);
}

// Waits until fd is ready for `events`, with every signal let in for the wait only. Readiness
// errors (a closed descriptor, a hang-up) are left for the read or write to report.
void wait_ready(int fd, short events) {
  sigset_t none;
  sigemptyset(&none);
  pollfd watched{fd, events, 0};
  for (;;) {
    if (interrupt_arrived) throw Interrupted{};
    const int ready = ::ppoll(&watched, 1, nullptr, &none);
    if (interrupt_arrived) throw Interrupted{};
    if (ready > 0 || (ready < 0 && errno != EINTR)) return;
  }
}

// Lets interrupts held blocked arrive, then throws Interrupted if one has.
void check_interrupt() {
  sigset_t none;
  sigemptyset(&none);
  const timespec no_wait{0, 0};
  ::ppoll(nullptr, 0, &no_wait, &none);
  if (interrupt_arrived) throw Interrupted{};
}

std::string system_text(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

int File::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void File::close() {
  const int fd = release();
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) throw WriteError(system_text("close"));
}

void catch_interrupts() {
  struct sigaction action {};
  action.sa_handler = note_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait ends when an interrupt arrives
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int sig : interrupt_signals) {
    ::sigaction(sig, &action, nullptr);
    sigaddset(&blocked, sig);
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
}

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
    if (errno != EINTR && errno != EAGAIN) throw ReadError(system_text("read"));
  }
}

MemoryStream::MemoryStream(std::string_view bytes, std::vector<std::size_t> pieces)
    : rest_(bytes), pieces_(std::move(pieces)) {}

std::size_t MemoryStream::read(char* to, std::size_t n) {
  if (!pieces_.empty()) {
    n = std::min(n, pieces_[next_piece_]);
    next_piece_ = (next_piece_ + 1) % pieces_.size();
  }
  n = std::min(n, rest_.size());
  std::memcpy(to, rest_.data(), n);
  rest_.remove_prefix(n);
  return n;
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
    } else if (put == 0 || (errno != EINTR && errno != EAGAIN)) {
      throw WriteError(system_text("write"));
    }
  }
}

Output::Output(ByteSink& sink, std::size_t capacity)
    : sink_(sink), capacity_(capacity), buffer_(std::make_unique<char[]>(capacity)) {}

Output::~Output() {
  try {
    flush();
  } catch (...) {
    // The run is ending already; what could not be stored is lost either way.
  }
}

void Output::empty_lines(int count) {
  for (int i = 0; i < count; ++i) end_line();
}

void Output::flush() {
  const std::size_t held = used_;
  used_ = 0;
  if (held > 0) sink_.write(std::string_view(buffer_.get(), held));
}

void Output::put_large(std::string_view text) {
  flush();
  if (text.size() <= capacity_) {
    std::copy(text.begin(), text.end(), buffer_.get());
    used_ = text.size();
  } else {
    sink_.write(text);
  }
}

}  // namespace vorndal
