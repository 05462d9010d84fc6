#pragma once
// Where each output the command line names (the report, the summary, the page) lands, found before
// anything is opened or created. A name is followed through its symbolic links to one of three
// landings:
// - a descriptor of the process: "-" for standard output, and every name that reaches one of the
//   process's open descriptors (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N and links to
//   them, N any descriptor the tool was given), written through that descriptor as the shell's
//   redirection would write it: an appended log is appended to, a pipe is written as a pipe,
//   nothing is renamed over. An entry the kernel does not name (/dev/fd/01) is no descriptor: the
//   name is followed as the system follows it;
// - a direct file: any other name whose file exists and is not a regular file (a FIFO, a terminal,
//   /dev/null), written as it is;
// - a replaced file: a regular file, or a name that does not exist yet, written to a temporary file
//   beside it and renamed over it once every output is complete (see ReplacedFile, OutputFiles).
//   A name that is a symbolic link replaces the file the link names, and the link stays; a link
//   in a sticky directory that anyone may write to (/tmp) is followed only when it belongs to the
//   user or to the directory's owner, as the kernel's fs.protected_symlinks rule has it, whatever
//   the system's setting.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/standard_streams.h"
#include "run/protected_files.h"
#include "text/file_descriptor.h"

namespace vorndal {

/// One output as the arguments ask for it.
struct OutputRequest {
  std::string role;  // "report", "summary": how diagnostics name it
  std::string name;  // as given; "-" for standard output
};

/// Where one output lands, found before anything is opened or created.
struct OutputTarget {
  enum class Landing { descriptor, direct, replaced };
  std::string role;
  std::string description;  // "report 'out.rpt'", "report on standard output"
  Place place;  // where its failures are placed: its role, and the name as given or standard output
  Landing landing = Landing::replaced;
  int descriptor = -1;    // the descriptor written through
  std::string path = {};  // the path written or replaced, symbolic links followed
  /// The file written, or the one a replaced output replaces; none for a file yet to be made.
  std::optional<FileIdentity> file = {};
  /// For a replaced output: the directory it is made in, when that could be examined (always, for
  /// a file there already); for a file yet to be made, with the name within it, it tells whether
  /// two outputs would be made as one file.
  std::optional<FileIdentity> directory = {};
  /// For a file yet to be made whose directory could not be examined: why (ENOENT, EACCES...).
  int directory_error = 0;
};

/// How diagnostics name the output `name` of `role` ("report", "summary"): "report 'out.rpt'",
/// "report on standard output".
std::string output_description(std::string_view role, const std::string& name);

/// Finds where each of `requests` lands, in order, opening and creating nothing; `streams` tells
/// which standard descriptors were closed. Throws Refusal with the diagnostic: a name that cannot
/// be followed (a loop of links, a component that cannot be examined, another user's link in a
/// sticky world-writable directory), a directory, a descriptor
/// that is closed ("standard output is closed"), a file whose identity cannot be read.
std::vector<OutputTarget> locate_outputs(const std::vector<OutputRequest>& requests,
                                         const StandardStreams& streams);

/// True when `a` and `b` would write the same file: the same file found, or the same name to be
/// made in the same directory (a/x and b/x are two files). Never for the null device (see
/// `FileIdentity::discards_writes`), where every output may go at once; a terminal is one file.
bool same_landing(const OutputTarget& a, const OutputTarget& b);

/// Throws Refusal, naming the output by its `description`, when the file `output` is the table
/// (but for a character device, such as the terminal a table is typed on), standard input's file
/// or the baseline, as `protected_files` tells; never for the null device.
void refuse_protected(const FileIdentity& output, const ProtectedFiles& protected_files,
                      const std::string& description);

/// True when `error_number` says no file stands at a path, nor can be made there: no entry, a
/// component that is no directory, or one that may not be searched.
bool nothing_there(int error_number);

/// The directory part of `path`: "." for a bare name, "/" for a name in the root.
std::string directory_of(const std::string& path);

/// The name within its directory of `path`: what follows its last slash.
std::string base_of(const std::string& path);

}  // namespace vorndal
