#pragma once
// The file-name rules of the two answers, the search for the table file along PATH, and the
// creation of the report file. Names are checked and compared in their normalised form (spaces
// removed, letters upper-cased); a file is found by its typed spelling (spaces removed, case
// kept), each path component matched exactly first and otherwise, when exactly one entry of its
// directory equals it ignoring letter case, by that entry.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "text/failure.h"
#include "text/io.h"

namespace vorndal {

/// A name that breaks the rules: longer than 64 characters, empty where a name is needed, holding a
/// control character or one of " + , ; < = > [ ] |, or a reserved device name where none may
/// stand.
class BadName : public Failure {
 public:
  using Failure::Failure;
};

/// A file that cannot be found, opened or created, or a report that would replace the table.
class FileRefused : public Failure {
 public:
  using Failure::Failure;
};

/// An answer as a file name.
struct FileName {
  std::string spelled;     // spaces removed, letter case kept: what is looked for on disk
  std::string normalised;  // spaces removed, upper case: what the rules check and compare
};

/// Applies the name rules to `answer`. Throws BadName for an answer of more than 64 characters or a
/// name holding a control character (0..31, 127) or one of " + , ; < = > [ ] |. May be empty.
FileName normalise_name(std::string_view answer);

/// The open table file and where it was found.
struct TableFile {
  File file;                // not open when the table is standard input
  std::string opened_name;  // normalised name it was opened under, its PATH directory included
  dev_t device = 0;         // identity of the file, to keep the report off it
  ino_t inode = 0;
  bool from_standard_input = false;
};

/// Opens the table named by `name`. "CON:", "KBD:" and "STI:" stand for standard input; the other
/// reserved device names are refused. A name holding ':', '/' or '\' is opened as it stands; a bare
/// name is looked for in the current directory, then in each directory of `path_variable`
/// (elements separated by ';' or ':', empty ones skipped, '/' joined unless the element ends in '/'
/// or '\'; a joined name longer than 64 characters, a directory or an unreadable file is passed
/// over). Throws BadName or FileRefused.
TableFile open_table(const FileName& name, std::string_view path_variable);

/// Creates the report file named by `name`, replacing an existing one, but never the table: a
/// name equal to the table's opened name or a file that is the table itself (a link, another path)
/// is refused before anything is created or emptied. Throws BadName or FileRefused.
File create_report(const FileName& name, const TableFile& table);

/// A temporary report "TEMPxx$$.$$$" in the current directory, created for this run alone and
/// removed when the holder goes.
class TemporaryReport {
 public:
  /// Creates the first free name from TEMP00$$.$$$ to TEMP99$$.$$$, never replacing a file.
  /// Throws FileRefused when none is free or creation fails.
  TemporaryReport();
  TemporaryReport(const TemporaryReport&) = delete;
  TemporaryReport& operator=(const TemporaryReport&) = delete;
  ~TemporaryReport();

  /// Hands over the open descriptor; the file is still removed when the holder goes.
  File take_file() { return std::move(file_); }
  const std::string& name() const { return name_; }

 private:
  File file_;
  std::string name_;
};

}  // namespace vorndal
