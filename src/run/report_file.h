#pragma once
// The report as the run holds it: its descriptor, the sink over it and the writer that collects
// text for it, owned together so that the text is always handed on before the file is closed.

#include <cstddef>

#include "text/byte_stream.h"
#include "text/file_descriptor.h"
#include "text/output.h"

namespace vorndal {

/// An open report file with its writer.
class ReportFile {
 public:
  /// Takes over `file`; the writer collects up to `capacity` bytes before handing them on.
  ReportFile(File file, std::size_t capacity);
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  /// Hands on what is held and closes the file, ignoring failures: the run is ending already.
  ~ReportFile();

  Output& output() { return output_; }
  int fd() const { return file_.fd(); }
  /// Hands on what is held, then closes the file. Throws WriteError.
  void close();

 private:
  File file_;
  FdSink sink_;
  Output output_;
};

}  // namespace vorndal
