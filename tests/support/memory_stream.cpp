/*
 * Hands out a byte view front to back, each read limited by the caller's room, the current piece
 * size and the bytes left; 0 marks the end.
 */
#include "support/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace vorndal {

MemoryStream::MemoryStream(std::string_view bytes, std::vector<std::size_t> pieces)
    : rest_(bytes), pieces_(std::move(pieces)) {}

std::size_t MemoryStream::read(char* to, std::size_t n) {
  if (!pieces_.empty()) {
    n = std::min(n, pieces_[next_piece_]);
    next_piece_ = (next_piece_ + 1) % pieces_.size();
  }
  n = std::min(n, rest_.size());
  std::memcpy(to, rest_.data(), n);
  rest_.remove_prefix(n);
  return n;
}

}  // namespace vorndal
