/*
 * Chains writer, sink and descriptor, flushing the writer before each sync or close.
 */
#include "run/report_file.h"

#include <unistd.h>

#include <utility>

#include "text/failure.h"

namespace vorndal {

// Members are initialised in declaration order, so sink_ finds place_ and file_ already filled.
ReportFile::ReportFile(File file, bool may_block, Place place, std::size_t capacity)
    : place_(std::move(place)),
      file_(std::move(file)),
      sink_(file_.fd(), may_block, place_),
      output_(sink_, capacity) {}

void ReportFile::sync() {
  output_.flush();
  if (::fsync(file_.fd()) != 0) throw_system_failure<WriteError>("fsync", place_);
}

void ReportFile::close() {
  output_.flush();
  file_.close(place_);
}

}  // namespace vorndal
