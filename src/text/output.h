#pragma once
// The writer: collects text for a sink and hands it on in large pieces, with CR LF line ends.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "text/byte_stream.h"

namespace vorndal {

/// Collects text for a sink and hands it on in large pieces. Whatever has been put is handed on by
/// `flush` and, at the latest, when the writer goes, so that every ending of a run leaves in the
/// sink exactly what writing each piece at once would have left. After a failed hand-over the
/// bytes it held are gone, as they would be had they been written at once.
class Output {
 public:
  /// `capacity` 0 hands every piece on at once.
  Output(ByteSink& sink, std::size_t capacity);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  /// Hands on what is held; a failure at this point is ignored.
  ~Output();

  /// Adds text to the current line.
  void put(std::string_view text) {
    if (text.size() <= capacity_ - used_) {
      std::copy(text.begin(), text.end(), buffer_.get() + used_);
      used_ += text.size();
    } else {
      put_large(text);
    }
  }
  /// Adds exactly `size` characters from `text`: the same as `put`, with the size known where it is
  /// written, which buys a call to copy a fixed-width row.
  template <std::size_t size>
  void put_fixed(const char* text) {
    if (size <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, text, size);
      used_ += size;
    } else {
      put_large(std::string_view(text, size));
    }
  }
  /// Adds a line end, CR LF.
  void end_line() { put("\r\n"); }
  /// Adds `text` and a line end.
  void line(std::string_view text) {
    put(text);
    end_line();
  }
  /// Adds `count` empty lines.
  void empty_lines(int count);
  /// Hands on what is held.
  void flush();

 private:
  void put_large(std::string_view text);

  ByteSink& sink_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace vorndal
