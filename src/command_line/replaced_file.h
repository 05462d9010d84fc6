#pragma once
// An output the command line names (the report, the summary), replaced whole or not at all. A
// regular file, or a name that does not exist yet, is written to a new temporary file beside it and
// renamed over the name only once complete; every other ending removes the temporary file and
// leaves what stood under the name as it was. A name that is a symbolic link replaces the file the
// link names, and the link stays. An existing file that is not a regular file (a FIFO, a terminal,
// /dev/null) and standard output ("-") are written directly.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "run/protected_files.h"
#include "run/report_file.h"
#include "text/file_descriptor.h"
#include "text/output.h"

namespace vorndal {

/// The name failures concerning the output `name` carry: the name as given, "standard output" for
/// "-".
std::string output_label(const std::string& name);

/// How diagnostics name the output `name` of `role` ("report", "summary"): "report 'out.rpt'",
/// "report on standard output".
std::string output_description(std::string_view role, const std::string& name);

/// One output, open for writing.
class ReplacedFile {
 public:
  /// Opens the output `name` ("-" for standard output) for `role` ("report", "summary"), with a
  /// writer that collects `capacity` bytes. Refuses, before anything is created or emptied, an
  /// output that is one of `protected_files` under any name or link (but for a character device,
  /// such as the terminal a table is typed on), and a directory. A new file
  /// gets mode 0666 less the umask, a replacing one the permission bits of the file it replaces.
  /// Throws Refusal with the diagnostic, naming the directory when no file can be created in it;
  /// FileRefused placed at the output's label when the opened file's identity cannot be read or
  /// its writes cannot be made to wait; Interrupted while waiting for the reader of a FIFO. Its
  /// WriteErrors are placed at the label.
  ReplacedFile(const std::string& name, std::string_view role,
               const ProtectedFiles& protected_files, std::size_t capacity);
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  /// Removes the temporary file unless `put_in_place` has renamed it.
  ~ReplacedFile();

  Output& output() { return file_->output(); }
  /// "report 'out.rpt'" or "report on standard output", for diagnostics.
  const std::string& description() const { return description_; }
  /// The file that will stand under the name, once in place: what another output must not be.
  const std::optional<FileIdentity>& replaces() const { return replaces_; }
  const std::string& target() const { return target_; }

  /// Hands on everything written and closes the file; a temporary file is first made durable
  /// (fsync), so that the rename never puts an incomplete file in place. Throws WriteError,
  /// Interrupted.
  void finish();
  /// Renames the finished temporary file over the name; nothing to do for a direct output.
  /// Throws Refusal.
  void put_in_place();

 private:
  std::string description_;
  std::string target_;     // the path the output ends under, symbolic links followed
  std::string temporary_;  // empty for a direct output, and once renamed
  std::optional<FileIdentity> replaces_;
  std::optional<ReportFile> file_;
};

}  // namespace vorndal
