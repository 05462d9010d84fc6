#include "run/report_file.h"

#include <unistd.h>

#include "text/failure.h"
#include "text/interrupts.h"

namespace vorndal {

namespace {

std::unique_ptr<ByteSink> sink_for(int fd, Storing storing) {
  if (may_block(fd)) return std::make_unique<FdSink>(fd);
  // Only a regular file is emptied or written out; a block device is written over as it stands.
  const bool regular = storing != Storing::as_given && identity_of(fd).is_regular();
  return std::make_unique<BackgroundSink>(fd, regular ? storing : Storing::as_given);
}

}  // namespace

ReportFile::ReportFile(File file, std::size_t capacity, Storing storing)
    : file_(std::move(file)), sink_(sink_for(file_.fd(), storing)), output_(*sink_, capacity) {}

ReportFile::~ReportFile() {
  try {
    output_.finish();
  } catch (...) {
    // What could not be stored is lost either way; the file is closed below all the same.
  }
}

void ReportFile::sync() {
  // Every piece is stored first: the writer thread may still hold the last one.
  output_.finish();
  if (::fsync(file_.fd()) != 0) throw_system_failure<WriteError>("fsync");
}

void ReportFile::close() {
  output_.finish();
  file_.close();
}

}  // namespace vorndal
