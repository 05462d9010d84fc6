#include "run/report_file.h"

namespace vorndal {

ReportFile::ReportFile(File file, std::size_t capacity)
    : file_(std::move(file)), sink_(file_.fd()), output_(sink_, capacity) {}

ReportFile::~ReportFile() {
  try {
    output_.flush();
  } catch (...) {
    // What could not be stored is lost either way; the file is closed below all the same.
  }
}

void ReportFile::close() {
  output_.flush();
  file_.close();
}

}  // namespace vorndal
