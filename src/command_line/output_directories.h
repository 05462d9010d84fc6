#pragma once
// The directories a command-line run's replaced outputs are made in, held open from before the
// first temporary file until the run ends. Every file an output makes, renames or removes is made
// relative to the directory held (openat, renameat, linkat, unlinkat), so that a link along the
// way that changes during the run cannot lead the writing elsewhere. Each directory is locked
// (flock), so that runs whose outputs share a directory take turns and never mix their outputs,
// and once locked, the temporary files a killed run left there for these outputs are removed.
// After the last rename, each directory is synced, so that the renames survive a power cut.

#include <cstddef>
#include <string>
#include <vector>

#include "command_line/output_landing.h"
#include "text/file_descriptor.h"

namespace vorndal {

/// How long a run waits for another run's lock before it says so.
inline constexpr long lock_patience_ms = 1000;

/// True when `name` is a temporary file's name beside the output named `output` within the same
/// directory: "." + `output` (cut as temporary files cut it) + "." + eight letters or digits.
bool temporary_name_of(const std::string& name, const std::string& output);

/// The directories of a run's replaced outputs, open and locked.
class OutputDirectories {
 public:
  /// Opens the directory of each replaced one of `targets` and refuses one that is not the
  /// directory examined when its name was followed (a link along its path changed meanwhile).
  /// Then locks each directory once, in order of device and inode, waiting for another run that
  /// holds one: after `lock_patience_ms` it says once on standard error "vorndal-filter: waiting
  /// for another run writing 'NAME'", and an interrupt ends the wait. A file system without locks
  /// (ENOLCK, EOPNOTSUPP) is written unlocked. Holding the lock, it removes each leftover
  /// temporary file of these outputs (a regular file of the user's, named as `temporary_name_of`
  /// tells), with a warning line each, and examines each output's name again relative to its
  /// directory: returns `targets` with the file now found there (none when it is gone). Throws
  /// Refusal: a directory that cannot be opened, examined, locked or listed, a name that is no
  /// longer a regular file, a file the user may not write (as the shell's redirection refuses
  /// it); Interrupted while waiting.
  std::vector<OutputTarget> open(const std::vector<OutputTarget>& targets);

  /// The descriptor of the directory of the `index`th target given to `open`, or -1 when it has
  /// none (an output written through a descriptor or directly, or a directory not found).
  int descriptor(std::size_t index) const;

  /// Syncs every directory held, so that the renames in it are on disk, and closes it, which
  /// releases its lock. Returns what failed, one "cannot sync the directory 'D' of report 'R':
  /// REASON" (or "cannot close ...") each ("; " between them), or nothing.
  std::string sync_and_close();

 private:
  struct Directory {
    File file;
    FileIdentity identity;
    std::string path;         // as the outputs' diagnostics name it
    std::string description;  // the first of its outputs: "report 'out.rpt'"
    std::string name;         // that output's name as given, for the waiting line
    bool locked = false;
  };
  std::vector<Directory> directories_;
  std::vector<int> of_target_;  // the index in `directories_` of each target's, or -1
};

}  // namespace vorndal
