#pragma once
// The outputs the command line names (the report, the summary), each written where its name leads
// and, when that is a file to replace, replaced whole or not at all, all of them together. A name
// is followed through its symbolic links to one of three landings:
// - a descriptor of the process: "-" for standard output, and every name that reaches one of the
//   process's open descriptors (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N and links to
//   them), written through that descriptor as the shell's redirection would write it: an appended
//   log is appended to, a pipe is written as a pipe, nothing is renamed over;
// - a direct file: any other name whose file exists and is not a regular file (a FIFO, a terminal,
//   /dev/null), written as it is;
// - a replaced file: a regular file, or a name that does not exist yet, written to a new temporary
//   file beside it, ".NAME.XXXXXXXX" (NAME cut to 200 characters, eight letters or digits after
//   it), and renamed over the name only once every output is complete. A name that is a symbolic
//   link replaces the file the link names, and the link stays.
// Every ending short of success removes the temporary files and leaves what stood under every name
// as it was.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/standard_streams.h"
#include "run/protected_files.h"
#include "run/report_file.h"
#include "text/file_descriptor.h"
#include "text/output.h"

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
  /// For a file yet to be made: the directory it is to be made in, when that could be examined;
  /// with the name within it, it tells whether two outputs would be made as one file.
  std::optional<FileIdentity> directory = {};
};

/// How diagnostics name the output `name` of `role` ("report", "summary"): "report 'out.rpt'",
/// "report on standard output".
std::string output_description(std::string_view role, const std::string& name);

/// Finds where each of `requests` lands, in order, opening and creating nothing; `streams` tells
/// which standard descriptors were closed. Throws Refusal with the diagnostic: a name that cannot
/// be followed (a loop of links, a component that cannot be examined), a directory, a descriptor
/// that is closed ("standard output is closed"), a file whose identity cannot be read.
std::vector<OutputTarget> locate_outputs(const std::vector<OutputRequest>& requests,
                                         const StandardStreams& streams);

/// One output, open for writing.
class ReplacedFile {
 public:
  /// Opens the output `target` with a writer that collects `capacity` bytes: dups its descriptor,
  /// opens its direct file (a FIFO once a reader has come, with interrupts let in while it waits)
  /// and refuses it if the file opened is one of `protected_files`, or creates its temporary file
  /// (mode 0666 less the umask for a new output, the permission bits of the file it replaces
  /// otherwise). Throws Refusal with the diagnostic, which names the directory when no file can be
  /// created in it and the file when it cannot be replaced; FileRefused placed at the output's
  /// place when the opened file's identity cannot be read or its writes cannot be made to wait;
  /// Interrupted while waiting for the reader of a FIFO. Its WriteErrors are placed at the place.
  ReplacedFile(const OutputTarget& target, const ProtectedFiles& protected_files,
               std::size_t capacity);
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  /// Removes the temporary file unless it was put in place or removed, ignoring a failure.
  ~ReplacedFile();

  Output& output() { return file_->output(); }
  /// "report 'out.rpt'" or "report on standard output", for diagnostics.
  const std::string& description() const { return description_; }
  const std::string& role() const { return role_; }

  /// Hands on everything written and closes the file; a temporary file is first made durable
  /// (fsync), so that the rename never puts an incomplete file in place. Throws WriteError,
  /// Interrupted.
  void finish();

 private:
  friend class OutputFiles;

  std::string role_;
  std::string description_;
  std::string target_;                    // the path the output ends under, links followed
  std::string temporary_;                 // empty for a descriptor or direct output, and once gone
  std::optional<FileIdentity> replaces_;  // the file a replaced output replaces
  std::optional<ReportFile> file_;
};

/// Every output of a run, open, put in place together or not at all.
class OutputFiles {
 public:
  /// Refuses, before anything is created or emptied, an output that is one of `protected_files`
  /// under any name, link or descriptor (but for a character device, such as the terminal a table
  /// is typed on, when it is the table), and an output that would land in the same file as an
  /// earlier one, whatever names or descriptors lead there ("summary 'S' is the report itself");
  /// then opens every one of `targets` in order. Throws Refusal, and what ReplacedFile throws; the
  /// outputs opened before a failure stay here, for `discard`.
  void open(const std::vector<OutputTarget>& targets, const ProtectedFiles& protected_files,
            std::size_t capacity);

  /// The output of `role`, or nullptr when none was asked for.
  ReplacedFile* find(std::string_view role);

  /// Renames every finished temporary file over its name, in the order the outputs were given.
  /// Until the last rename has succeeded, the earlier file of each output renamed before it stays
  /// reachable under a temporary name (a hard link); should a later rename fail, the outputs
  /// already in place are put back as they were (an output that had no earlier file is removed
  /// again), so that a failed run leaves every earlier output as it was. Only an ending between
  /// the renames that leaves no chance to put them back (a crash, SIGKILL, a lost power supply)
  /// can leave some outputs new and others old, with the earlier file under its temporary name.
  /// Throws Refusal: a rename or link that fails, a putting back that fails too (naming where the
  /// earlier file is kept), and a kept file that cannot be removed once all is in place.
  void put_in_place();

  /// Removes the temporary file of every output not put in place, for a run that ends early.
  /// Throws Refusal naming a temporary file that stays, having tried twice.
  void discard();

 private:
  std::deque<ReplacedFile> files_;  // in the order given; a deque never moves what it holds
};

}  // namespace vorndal
