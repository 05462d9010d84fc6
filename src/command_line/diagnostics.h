#pragma once
// The command line's diagnostics: every failure worded once, here, from what it carries (the role
// of the file it concerns, the file's name and line, what went wrong), and told in one line on
// standard error.

#include <string>
#include <string_view>

#include "command_line/held_text.h"
#include "run/exit_status.h"

namespace vorndal {

/// How a run ends: with its exit status, or, once everything is cleaned up, by a signal.
struct Ending {
  int status = exit_failed;
  int signal = 0;  // none
};

/// Writes `text` (whole lines) to standard error, for a run that has failed. Should standard
/// error's identity not be read, the lines are written all the same, as to a file that may block,
/// which gives the same bytes, and a failure to write them is ignored: there is nowhere else to
/// tell it, and the exit status still tells. Should an interrupt arrive first or meanwhile (or
/// have been taken already), what is left is written only as far as standard error takes it
/// without waiting. Returns the signal of that interrupt, 0 when none came.
int tell_text(std::string_view text);

/// Writes the verdict of a complete run to standard error, as output: the warnings `held` holds,
/// then `told` (whole lines), to a standard error that may block (`may_block`, from its identity)
/// waited for with interrupts let in, so that a standard error that does not drain never holds
/// one off. Throws WriteError placed at `place` when standard error refuses them; Interrupted when
/// an interrupt arrives, once what is left of `told` (the gate's line) has been written as far as
/// standard error takes it without waiting.
void tell_verdict(HeldText& held, std::string_view told, bool may_block, const Place& place);

/// The diagnostic of the failure being handled, without "vorndal-filter: " and the line end; with
/// the hint to ask for --help on the line after it for a usage error. Called from within a catch
/// block. An interrupt, and a write error EPIPE unless `broken_pipe_ignored`, have none: they end
/// the run by their signal, as the standard tools end.
std::string diagnostic_of_failure(bool broken_pipe_ignored, Ending& ending);

/// The one handler: called from within a catch block, it turns the failure being handled into its
/// diagnostic on standard error and returns how the run ends. An interrupt ends the run by its
/// signal, and so does a reader gone away (a write error EPIPE) by SIGPIPE, without a word, unless
/// SIGPIPE was ignored when the tool started (`broken_pipe_ignored`), which asks for the write
/// error instead. An interrupt that arrives while the diagnostic is told ends the run by its
/// signal too, once the diagnostic has been written as far as it could be.
Ending handle_failure(bool broken_pipe_ignored);

}  // namespace vorndal
