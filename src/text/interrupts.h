#pragma once
// The interrupt policy. SIGINT, SIGTERM and SIGHUP are kept blocked and let in only while the tool
// waits for I/O, inside one ppoll call, so that a signal can never slip in between the check and a
// blocking read or write. A signal that arrives sets one flag; the wait that sees it throws
// Interrupted, and the run ends through the ordinary unwinding.

namespace vorndal {

/// Makes the three signals set the interrupt flag instead of ending the process, and keeps them
/// blocked outside the waits below. Ignores SIGPIPE, so that a closed pipe is a write error like
/// any other. Throws SystemFailure when the system refuses, since a run that could not be
/// interrupted cleanly must not start.
void catch_interrupts();

/// Waits until `fd` is ready for `events` (POLLIN, POLLOUT), with the signals let in for the wait
/// only. Throws Interrupted when one has arrived. Readiness errors (a closed descriptor, a
/// hang-up) are left for the read or write that follows to report.
void wait_ready(int fd, short events);

/// Lets in a signal held blocked, without waiting, then throws Interrupted if one has arrived. For
/// files that never make the tool wait, so that a long scan still ends on Ctrl-C.
void check_interrupt();

}  // namespace vorndal
