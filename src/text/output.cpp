#include "text/output.h"

namespace vorndal {

Output::Output(ByteSink& sink, std::size_t capacity)
    : sink_(sink),
      capacity_(capacity),
      buffers_(std::make_unique_for_overwrite<char[]>(2 * capacity)),
      buffer_(buffers_.get()) {}

Output::~Output() {
  try {
    finish();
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
  const std::string_view piece(buffer_, held);
  // The other buffer fills next; the sink has stored it by the time it takes this one.
  buffer_ = buffer_ == buffers_.get() ? buffers_.get() + capacity_ : buffers_.get();
  sink_.write(piece);
}

void Output::finish() {
  flush();
  sink_.finish();
}

void Output::put_large(std::string_view text) {
  flush();
  if (text.size() <= capacity_) {
    std::copy(text.begin(), text.end(), buffer_);
    used_ = text.size();
  } else {
    // Text larger than a buffer goes to the sink as it is, and is stored before it is given back.
    sink_.write(text);
    sink_.finish();
  }
}

}  // namespace vorndal
