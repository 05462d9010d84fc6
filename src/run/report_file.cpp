#include "run/report_file.h"

#include <unistd.h>

#include <utility>

#include "text/failure.h"

namespace vorndal {

ReportFile::ReportFile(File file, bool may_block, std::string name, std::size_t capacity)
    : name_(std::move(name)),
      file_(std::move(file)),
      sink_(file_.fd(), may_block, name_),
      output_(sink_, capacity) {}

void ReportFile::sync() {
  output_.flush();
  if (::fsync(file_.fd()) != 0) throw_system_failure<WriteError>("fsync", Place{name_});
}

void ReportFile::close() {
  output_.flush();
  file_.close(name_);
}

}  // namespace vorndal
