#pragma once
// The interrupt policy. SIGINT, SIGTERM and SIGHUP are kept blocked and let in only at the tool's
// reads and writes: inside the ppoll call a file that may wait is waited for in, so that a signal
// can never slip in between the check and a blocking read or write, and in a ppoll call that waits
// for nothing at the start of every read or write, so that a signal is let in also when a file is
// always ready (a ppoll that finds its file ready returns without letting a pending signal in). A
// signal that arrives sets one flag to its number; the read or write that sees it throws
// Interrupted, and the run ends through the ordinary unwinding.

namespace vorndal {

/// How the signals stood when the tool started, which the way it ends keeps to.
struct SignalsAtStart {
  /// SIGPIPE was ignored: a reader that goes away is then a write error like any other, rather
  /// than an ending by that signal.
  bool broken_pipe_ignored = false;
};

/// Makes the three signals set the interrupt flag instead of ending the process, and keeps them
/// blocked outside the reads and writes. A signal that was ignored when the tool started stays
/// ignored, as for any tool started in the background (nohup). Ignores SIGPIPE, so that a closed
/// pipe is a write error the run can clean up after. Returns how SIGPIPE stood. Throws
/// SystemFailure when the system refuses, since a run that could not be interrupted cleanly must
/// not start.
SignalsAtStart catch_interrupts();

/// Lets in a signal held blocked, without waiting: the flag tells it afterwards. For the start of a
/// read or write of a file that may wait, whose waits see only the signals that arrive meanwhile.
void let_in_interrupts();

/// Waits until `fd` is ready for `events` (POLLIN, POLLOUT), with the signals let in for the wait
/// only. Throws Interrupted when one has arrived, also one already taken: a file that may wait is
/// never waited for once the run is ending by an interrupt. Readiness errors (a closed descriptor,
/// a hang-up) are left for the read or write that follows to report.
void wait_ready(int fd, short events);

/// Lets in a signal held blocked, without waiting, then throws Interrupted if one has arrived since
/// the last was taken. For files that never make the tool wait, so that a long scan still ends on
/// Ctrl-C, while the clean-up after an interrupt may still store what it holds in them.
void check_interrupt();

/// Waits `nanoseconds` (under a second) with the signals let in for the wait only, then throws
/// Interrupted if one has arrived since the last was taken. For a run that waits its turn, trying
/// again after each pause: a blocking wait would hold the signals off.
void pause_for_interrupts(long nanoseconds);

/// Ends the process by `signal` with that signal's default action, as though it had never been
/// caught, so that the caller sees how the run ended (a shell stops its loop on Ctrl-C). For after
/// the clean-up, with every file closed. Returns only when the system does not let the signal end
/// the process.
void end_by_signal(int signal);

}  // namespace vorndal
