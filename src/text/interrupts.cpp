#include "text/interrupts.h"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <csignal>

#include "text/failure.h"

namespace vorndal {

namespace {

// The one piece of mutable global state: set by the signal handler to the signal's number, read
// by the reads and writes. Once an Interrupted has been thrown for it, it holds the number negated:
// taken, so that files that never wait may still be written while the run cleans up.
volatile std::sig_atomic_t interrupt_arrived = 0;

extern "C" void note_interrupt(int signal) {
  interrupt_arrived = signal;
}

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

[[noreturn]] void throw_interrupted() {
  const int signal = interrupt_arrived < 0 ? -interrupt_arrived : interrupt_arrived;
  interrupt_arrived = -signal;
  throw Interrupted(signal);
}

}  // namespace

SignalsAtStart catch_interrupts() {
  struct sigaction action {};
  action.sa_handler = note_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait ends when an interrupt arrives
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int sig : interrupt_signals) {
    struct sigaction before {};
    if (::sigaction(sig, nullptr, &before) != 0) throw_system_failure<SystemFailure>("sigaction");
    if (before.sa_handler == SIG_IGN) continue;
    if (::sigaction(sig, &action, nullptr) != 0) throw_system_failure<SystemFailure>("sigaction");
    sigaddset(&blocked, sig);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction pipe_before {};
  if (::sigaction(SIGPIPE, &ignore, &pipe_before) != 0) {
    throw_system_failure<SystemFailure>("sigaction");
  }
  if (::sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0) {
    throw_system_failure<SystemFailure>("sigprocmask");
  }
  return SignalsAtStart{.broken_pipe_ignored = pipe_before.sa_handler == SIG_IGN};
}

// A signal held blocked and pending is delivered when a ppoll call unblocks it, but only when the
// call does not return at once with a descriptor ready: a ppoll that waits for no descriptor and no
// time delivers it whatever the files are.
void let_in_interrupts() {
  sigset_t none;
  sigemptyset(&none);
  const timespec no_wait{0, 0};
  ::ppoll(nullptr, 0, &no_wait, &none);
}

void wait_ready(int fd, short events) {
  sigset_t none;
  sigemptyset(&none);
  pollfd watched{fd, events, 0};
  for (;;) {
    if (interrupt_arrived != 0) throw_interrupted();
    const int ready = ::ppoll(&watched, 1, nullptr, &none);
    if (interrupt_arrived != 0) throw_interrupted();
    if (ready > 0 || (ready < 0 && errno != EINTR)) return;
  }
}

void check_interrupt() {
  let_in_interrupts();
  if (interrupt_arrived > 0) throw_interrupted();
}

void pause_for_interrupts(long nanoseconds) {
  sigset_t none;
  sigemptyset(&none);
  const timespec pause{0, nanoseconds};
  // Ends early when a signal comes in. Should the wait itself fail, the pause is slept all the
  // same, so that the tries never spin; the signals wait for the next pause then.
  if (::ppoll(nullptr, 0, &pause, &none) != 0 && errno != EINTR) ::nanosleep(&pause, nullptr);
  if (interrupt_arrived > 0) throw_interrupted();
}

void end_by_signal(int signal) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  if (::sigaction(signal, &default_action, nullptr) != 0 || ::raise(signal) != 0) return;
  // Held blocked, the raised signal waits; letting it in ends the process.
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

}  // namespace vorndal
