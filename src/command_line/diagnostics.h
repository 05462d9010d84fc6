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

/// Writes to standard error what `held` holds, if given, then `text` (whole lines). The run is
/// over or has failed already: should standard error's identity not be read, the lines are
/// written all the same, as to a file that may block, which gives the same bytes, and a failure to
/// write them is ignored: there is nowhere else to tell it, and the exit status still tells.
void tell_text(std::string_view text, HeldText* held = nullptr);

/// The diagnostic of the failure being handled, without "vorndal-filter: " and the line end; with
/// the hint to ask for --help on the line after it for a usage error. Called from within a catch
/// block. An interrupt, and a write error EPIPE unless `broken_pipe_ignored`, have none: they end
/// the run by their signal, as the standard tools end.
std::string diagnostic_of_failure(bool broken_pipe_ignored, Ending& ending);

/// The one handler: called from within a catch block, it turns the failure being handled into its
/// diagnostic on standard error and returns how the run ends. An interrupt ends the run by its
/// signal, and so does a reader gone away (a write error EPIPE) by SIGPIPE, without a word, unless
/// SIGPIPE was ignored when the tool started (`broken_pipe_ignored`), which asks for the write
/// error instead.
Ending handle_failure(bool broken_pipe_ignored);

}  // namespace vorndal
