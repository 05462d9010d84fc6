#include "text/output.h"

namespace vorndal {

Output::Output(ByteSink& sink, std::size_t capacity)
    : sink_(sink), capacity_(capacity), buffer_(std::make_unique_for_overwrite<char[]>(capacity)) {}

Output::~Output() {
  try {
    flush();
  } catch (...) {
    // The run is ending already; what could not be stored is lost either way.
  }
}

void Output::empty_lines(int count) {
  for (int i = 0; i < count; ++i) end_line();
}

void Output::flush() {
  const std::size_t held = used_;
  used_ = 0;
  if (held == 0) return;
  hand_on(std::string_view(buffer_.get(), held));
}

void Output::put_large(std::string_view text) {
  flush();
  if (text.size() <= capacity_) {
    std::copy(text.begin(), text.end(), buffer_.get());
    used_ = text.size();
  } else {
    hand_on(text);  // larger than the buffer: handed on as it is
  }
}

void Output::hand_on(std::string_view bytes) {
  try {
    sink_.write(bytes);
  } catch (...) {
    intact_ = false;
    throw;
  }
}

}  // namespace vorndal
