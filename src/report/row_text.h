#pragma once
// Text of a bounded size held in place, for the rows a page keeps: a kept row's names and
// positions are copied into it without an allocation, and the slot of a row that leaves is simply
// overwritten.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace vorndal {

/// At most `capacity` bytes, held in the object itself.
template <std::size_t capacity>
struct RowText {
  std::array<char, capacity> chars{};
  std::size_t size = 0;

  /// Holds `text`, cut to `capacity` bytes.
  void assign(std::string_view text) {
    size = std::min(text.size(), capacity);
    // An empty view may point nowhere, which memcpy must not be given.
    if (size != 0) std::memcpy(chars.data(), text.data(), size);
  }
  /// The bytes held, valid until the next `assign`.
  std::string_view view() const { return {chars.data(), size}; }
};

}  // namespace vorndal
