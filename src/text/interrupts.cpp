#include "text/interrupts.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <csignal>

#include "text/failure.h"

namespace vorndal {

namespace {

// The one piece of mutable global state: set by the signal handler, read by the I/O waits.
volatile std::sig_atomic_t interrupt_arrived = 0;

extern "C" void note_interrupt(int) {
  interrupt_arrived = 1;
}

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void catch_interrupts() {
  struct sigaction action {};
  action.sa_handler = note_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait ends when an interrupt arrives
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int sig : interrupt_signals) {
    if (::sigaction(sig, &action, nullptr) != 0) throw_system_failure<SystemFailure>("sigaction");
    sigaddset(&blocked, sig);
  }
  if (::signal(SIGPIPE, SIG_IGN) == SIG_ERR) throw_system_failure<SystemFailure>("signal");
  if (::sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0) {
    throw_system_failure<SystemFailure>("sigprocmask");
  }
}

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

void check_interrupt() {
  sigset_t none;
  sigemptyset(&none);
  const timespec no_wait{0, 0};
  ::ppoll(nullptr, 0, &no_wait, &none);
  if (interrupt_arrived) throw Interrupted{};
}

}  // namespace vorndal
