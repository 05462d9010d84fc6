#pragma once
// Every output of a command-line run, opened together and put in place together or not at all:
// the temporary file of each replaced output is renamed over its name only once every output is
// finished, and every ending short of success removes the temporary files and leaves what stood
// under every name as it was.

#include <cstddef>
#include <deque>
#include <string_view>
#include <vector>

#include "command_line/output_directories.h"
#include "command_line/output_landing.h"
#include "command_line/replaced_file.h"
#include "run/protected_files.h"

namespace vorndal {

/// Every output of a run, open, put in place together or not at all.
class OutputFiles {
 public:
  /// Refuses, before anything is created or emptied, an output that is one of `protected_files`
  /// under any name, link or descriptor (but for a character device, such as the terminal a table
  /// is typed on, when it is the table), and an output that would land in the same file as an
  /// earlier one, whatever names or descriptors lead there ("summary 'S' is the report itself");
  /// then holds and locks the directories of the replaced ones and examines their names again
  /// (see OutputDirectories), refusing one that has become a protected file meanwhile, and opens
  /// every one of `targets` in order. Throws Refusal, Interrupted while waiting for another run's
  /// lock, and what ReplacedFile throws; the outputs opened before a failure stay here, for
  /// `discard`.
  void open(const std::vector<OutputTarget>& targets, const ProtectedFiles& protected_files,
            std::size_t capacity);

  /// The output of `role`, or nullptr when none was asked for.
  ReplacedFile* find(std::string_view role);

  /// Refuses, before anything is renamed, an output that is not finished (ReplacedFile::finish
  /// never called, or failed): its file may hold less than was written, or not be on disk yet.
  /// Then renames every temporary file over its name, in the order the outputs were given.
  /// Until the last rename has succeeded, the earlier file of each output renamed before it stays
  /// reachable under a temporary name (a hard link); should a later rename fail, the outputs
  /// already in place are put back as they were (an output that had no earlier file is removed
  /// again), so that a failed run leaves every earlier output as it was. Only an ending between
  /// the renames that leaves no chance to put them back (a crash, SIGKILL, a lost power supply)
  /// can leave some outputs new and others old, with the earlier file under its temporary name.
  /// Once every output is in place, syncs their directories, so that the renames are on disk.
  /// Throws Refusal: an output not finished (the first one, "report 'R.RPT' was not completely
  /// written and synced: no output is replaced"), a rename or link that fails, a putting back that
  /// fails too (naming where the earlier file is kept), a directory that cannot be synced ("...
  /// (every output is in place)"), and a kept file that cannot be removed once all is in place.
  void put_in_place();

  /// Removes the temporary file of every output not put in place, for a run that ends early.
  /// Throws Refusal naming a temporary file that stays, having tried twice.
  void discard();

 private:
  OutputDirectories directories_;   // held until every file below is gone
  std::deque<ReplacedFile> files_;  // in the order given; a deque never moves what it holds
};

}  // namespace vorndal
