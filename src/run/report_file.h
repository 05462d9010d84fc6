#pragma once
// The report as the run holds it: its descriptor, the sink over it and the writer that collects
// text for it, owned together so that the text is always stored before the file is closed.

#include <cstddef>
#include <memory>

#include "text/byte_stream.h"
#include "text/file_descriptor.h"
#include "text/output.h"

namespace vorndal {

/// An open report file with its writer.
class ReportFile {
 public:
  /// Takes over `file`; the writer collects up to `capacity` bytes before handing them on. A file
  /// that never makes the tool wait (a regular file) is written from a thread of its own, which
  /// takes the system's copying off the scan; any other (a pipe, a terminal) is written at once,
  /// with interrupts let in while it waits.
  /// A regular file is stored to as `storing` says (see `BackgroundSink`: emptied first, say, with
  /// a failure to do so a FileRefused thrown where the writer next hands text on).
  ReportFile(File file, std::size_t capacity, Storing storing = Storing::as_given);
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  /// Stores what is held and closes the file, ignoring failures: the run is ending already.
  ~ReportFile();

  Output& output() { return output_; }
  int fd() const { return file_.fd(); }
  /// Stores what is held, and waits until the system has it on disk (fsync). Throws WriteError.
  void sync();
  /// Stores what is held, then closes the file. Throws WriteError.
  void close();

 private:
  File file_;
  std::unique_ptr<ByteSink> sink_;
  Output output_;
};

}  // namespace vorndal
