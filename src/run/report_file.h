#pragma once
// The report as the run holds it: its descriptor, the sink over it and the writer that collects
// text for it, owned together so that the text is always stored before the file is closed.

#include <cstddef>
#include <string>

#include "text/byte_stream.h"
#include "text/file_descriptor.h"
#include "text/output.h"

namespace vorndal {

/// An open report file with its writer. The file is written as it stands: a report that replaces
/// an earlier one is emptied where it is opened, before this takes it over.
class ReportFile {
 public:
  /// Takes over `file`, the file of `place` (its role and the name the user knows it by; failures
  /// are placed there), with a writer that collects up to `capacity` bytes before it hands them
  /// on in one piece. `may_block`, from
  /// the file's identity or its making, tells a pipe or terminal, which is written with interrupts
  /// let in while it waits, from a regular file, which is written in whole pieces at once.
  ReportFile(File file, bool may_block, Place place, std::size_t capacity);
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  /// Stores what is held and closes the file, ignoring failures: the run is ending already.
  ~ReportFile() = default;

  Output& output() { return output_; }
  /// Stores what is held, and waits until the system has it on disk (fsync). Throws WriteError.
  void sync();
  /// Stores what is held, then closes the file. Throws WriteError.
  void close();

 private:
  Place place_;
  File file_;
  FdSink sink_;
  Output output_;  // last: goes first, storing what it holds while the file is still open
};

}  // namespace vorndal
