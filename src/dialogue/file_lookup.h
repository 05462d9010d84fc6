#pragma once
// The dialogue's names on disk: finding a typed spelling when letter case differs, the search for
// the table along PATH, creating the report, and the temporary report. A file is found by its
// typed spelling, each path component matched exactly first and otherwise, when exactly one entry
// of its directory equals it ignoring letter case, by that entry.

#include <string>
#include <string_view>

#include "dialogue/name_rules.h"
#include "run/protected_files.h"
#include "text/file_descriptor.h"

namespace vorndal {

/// The open table file and where it was found.
struct TableFile {
  File file;                // not open when the table is standard input
  std::string opened_name;  // normalised name it was opened under, its PATH directory included
  FileIdentity identity;    // to keep the report off it
  bool from_standard_input = false;
};

/// The path of the entry that `spelled` names, each component matched exactly or else ignoring
/// letter case. A component that matches nothing keeps its spelling, so the path names a file that
/// does not exist (yet). Throws FileRefused when a directory that is there cannot be listed.
std::string find_path(std::string_view spelled);

/// Opens the table named by `name`. "CON:", "KBD:" and "STI:" stand for standard input, whose
/// identity is `standard_input`; the other reserved device names are refused. A name holding ':',
/// '/' or '\' is opened as it stands; a bare name is looked for in the current directory, then
/// under each of `path_candidates`; a directory or a file that cannot be opened is passed over.
/// Throws BadName or FileRefused, FileRefused also when the identity of the file cannot be read.
TableFile open_table(const FileName& name, std::string_view path_variable,
                     const FileIdentity& standard_input);

/// Creates the report file named by `name`, replacing an existing one, but never the table nor
/// the file standard input reads from (`answers`): a name equal to the table's opened name, or a
/// file that is one of them under another name (a link, another path), is refused before anything
/// is created or emptied. An existing regular file is emptied here, before its first byte is
/// written, so that nothing of what it held stays behind the report. Sets `identity` to the
/// report's. Throws BadName or FileRefused (placed at the report's path when the system refuses).
File create_report(const FileName& name, const TableFile& table, const FileIdentity& answers,
                   FileIdentity& identity);

/// A temporary report "TEMPxx$$.$$$" in the current directory, created for this run alone.
class TemporaryReport {
 public:
  /// Creates the first free name from TEMP00$$.$$$ to TEMP99$$.$$$, never replacing a file.
  /// Throws FileRefused when none is free or creation fails.
  TemporaryReport();
  TemporaryReport(const TemporaryReport&) = delete;
  TemporaryReport& operator=(const TemporaryReport&) = delete;
  /// Removes the file if `remove` has not, ignoring a failure.
  ~TemporaryReport();

  /// Hands over the open descriptor; the file stays this holder's to remove.
  File take_file() { return std::move(file_); }
  const std::string& name() const { return name_; }
  /// Removes the file, retrying when interrupted. Throws FileRefused when it cannot be removed;
  /// the file then stays this holder's, and the destructor tries once more.
  void remove();

 private:
  File file_;
  std::string name_;
};

}  // namespace vorndal
