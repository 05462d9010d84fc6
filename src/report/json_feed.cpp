/*
 * Supplies a JSON text piece by piece and turns byte offsets into lines and columns.
 */
#include "report/json_feed.h"

#include <algorithm>

#include "text/interrupts.h"

namespace vorndal {

JsonFeed::JsonFeed(ByteStream& bytes)
    : bytes_(&bytes), buffer_(std::make_unique_for_overwrite<char[]>(piece_size)) {}

JsonFeed::JsonFeed(std::string_view text) : text_(text) {}

bool JsonFeed::refill() {
  // Saved before the buffer is overwritten, so that `last_taken` still works when nothing of the
  // new piece is taken.
  if (at_ != piece_) last_of_pieces_before_ = at_[-1];
  piece_offset_ = taken();
  if (bytes_ != nullptr) {
    const std::size_t got = bytes_->read(buffer_.get(), piece_size);
    piece_ = buffer_.get();
    at_ = piece_;
    limit_ = piece_ + got;
    exhausted_ = got == 0;
    return got > 0;
  }
  if (piece_offset_ >= text_.size()) {
    exhausted_ = true;
    return false;
  }
  if (piece_offset_ > 0) check_interrupt();
  const std::size_t size = std::min(piece_size, text_.size() - piece_offset_);
  piece_ = text_.data() + piece_offset_;
  at_ = piece_;
  limit_ = piece_ + size;
  return true;
}

void JsonFeed::mark_end_after_number() {
  mark_end();
  if (exhausted_ || taken() == 0) return;
  // In "7x" the x is already taken, so its place is recorded now; in "7 x" the blank leaves the
  // search on.
  if ((byte_kinds[static_cast<unsigned char>(last_taken())] & not_white) != 0) {
    looking_ = 0;
    value_start_ = point_of(taken() - 1);
  }
}

TextPoint JsonFeed::point_of(std::uint64_t offset) const {
  offset = std::min(offset, taken());
  if (offset >= line_start_ || line_ == 1) {
    return {.line = line_, .column = offset - std::min(offset, line_start_) + 1};
  }
  return {.line = line_ - 1, .column = offset - std::min(offset, previous_line_start_) + 1};
}

// For "3,0,12]" it moves to the 12 and adds 4 to `passed_`. Anything unexpected returns with `at_`
// unmoved. Bypassing `take` keeps the line count right, as only digits and commas are passed.
void JsonFeed::pass_plain_numbers() {
  const char* at = at_;
  const auto digit = [&] { return at != limit_ && *at >= '0' && *at <= '9'; };
  while (digit()) {
    const char* const element = at;
    if (*at++ != '0') {
      while (digit()) ++at;
    }
    if (at == limit_) return;
    if (*at == ']') {
      // The last element is left to the parser: it then tells any fault after the array with
      // the same text, its last number on, as when it has taken every element.
      passed_ += static_cast<std::uint64_t>(element - at_);
      at_ = element;
      return;
    }
    if (*at++ != ',') return;
  }
}

}  // namespace vorndal
