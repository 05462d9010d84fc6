#pragma once
// One output of the command line, open for writing where its name lands (see output_landing.h):
// through a descriptor, into a file as it is, or, for a file to replace, into a new temporary file
// beside it, ".NAME.XXXXXXXX" (NAME cut to 200 characters, eight letters or digits after it), made
// relative to the directory OutputFiles holds, which renames it over the name once every output is
// finished. Only a finished output (every
// byte handed on, a temporary file synced, the file closed, each step successful) may be put in
// place: an output whose writing failed anywhere, or that was never finished, never is.

#include <cstddef>
#include <optional>
#include <string>

#include "command_line/output_landing.h"
#include "run/protected_files.h"
#include "run/report_file.h"
#include "text/file_descriptor.h"
#include "text/output.h"

namespace vorndal {

/// How many names a temporary file is tried under before the directory is taken to refuse it.
inline constexpr unsigned temporary_attempts = 100;
/// How much of an output's name its temporary file's name repeats, so that it stays within
/// NAME_MAX.
inline constexpr std::size_t temporary_stem = 200;

/// A name beside `target` for a temporary file that no other run picks at the same moment:
/// ".NAME.XXXXXXXX" in the directory of `target`, the eight letters and digits mixed from the
/// process id, the clock and the try count `attempt`.
std::string temporary_path(const std::string& target, unsigned attempt);

/// One output, open for writing.
class ReplacedFile {
 public:
  /// Opens the output `target` with a writer that collects `capacity` bytes: dups its descriptor,
  /// opens its direct file (a FIFO once a reader has come, with interrupts let in while it waits)
  /// and refuses it if the file opened is one of `protected_files`, or creates its temporary file
  /// in `directory`, the descriptor of the directory it is replaced in (-1 when that could not be
  /// found), with mode 0666 less the umask for a new output, the permission bits of the file it
  /// replaces otherwise, less set-user-ID and set-group-ID. Throws Refusal with the diagnostic,
  /// which names the directory when no file can be created in it and the file when it cannot be
  /// replaced; FileRefused placed at the output's place when the opened file's identity cannot be
  /// read or its writes cannot be made to wait; Interrupted while waiting for the reader of a
  /// FIFO. Its WriteErrors are placed at the place.
  ReplacedFile(const OutputTarget& target, const ProtectedFiles& protected_files,
               std::size_t capacity, int directory = -1);
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  /// Removes the temporary file unless it was put in place or removed, ignoring a failure.
  ~ReplacedFile();

  Output& output() { return file_->output(); }
  /// "report 'out.rpt'" or "report on standard output", for diagnostics.
  const std::string& description() const { return description_; }
  const std::string& role() const { return role_; }

  /// Hands on everything written and closes the file; a temporary file is first made durable
  /// (fsync), so that the rename never puts an incomplete file in place. Only when every step
  /// succeeds, and no earlier hand-over of the writer failed, is the output finished; a failure
  /// leaves it unfinished for good, so that calling this again can never make a file whose bytes
  /// were lost look complete. Finishing a finished output does nothing. Throws WriteError,
  /// Interrupted, and Refusal (`unfinished_diagnostic`) for an output whose writing had failed
  /// before.
  void finish();
  /// True once `finish` has succeeded.
  bool finished() const { return state_ == State::finished; }
  /// "report 'out.rpt' was not completely written and synced: no output is replaced": what a
  /// run says of an output that is not finished when the outputs are to be put in place.
  std::string unfinished_diagnostic() const;

 private:
  friend class OutputFiles;
  enum class State { writing, failed, finished };

  std::string role_;
  std::string description_;
  std::string target_;                    // the path the output ends under, links followed
  int directory_ = -1;                    // the directory it is replaced in, held by OutputFiles
  std::string temporary_;                 // empty for a descriptor or direct output, and once gone
  std::optional<FileIdentity> replaces_;  // the file a replaced output replaces
  std::optional<ReportFile> file_;
  State state_ = State::writing;
};

}  // namespace vorndal
