#pragma once
// The writer: collects text for a sink and hands it on in large pieces, with CR LF line ends.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "text/byte_stream.h"

namespace vorndal {

/// Collects text for a sink in one buffer and hands it on in large whole pieces. Whatever has been
/// put is handed on by `flush` and, at the latest, when the writer goes, so that every ending of a
/// run leaves in the sink exactly what writing each piece at once would have left. After a failed
/// hand-over the bytes it held are gone, as they would be had they been written at once.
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
  /// Adds `text` cut or blank-filled to exactly `width` characters, and a line end. Reads the
  /// `width` bytes at
  /// `text.data()` whatever the text's size, so they must all be readable; in return both copies
  /// have a size known where they are written, which buys the calls of copying a row.
  template <std::size_t width>
  void put_padded_line(std::string_view text) {
    static constexpr std::array<char, width> spaces = [] {
      std::array<char, width> blank;
      blank.fill(' ');
      return blank;
    }();
    if (2 * width > capacity_ - used_) {
      const std::string_view row = text.substr(0, width);
      put(row);
      line(std::string_view(spaces.data(), width - row.size()));
      return;
    }
    // The row's bytes, then spaces from where its text ends, then the line end (the spaces may go
    // past it, into room that the next piece overwrites).
    char* const to = buffer_.get() + used_;
    std::memcpy(to, text.data(), width);
    std::memcpy(to + std::min(text.size(), width), spaces.data(), width);
    std::memcpy(to + width, "\r\n", 2);
    used_ += width + 2;
  }
  /// Adds `text`, at most `width` characters, and a line end. Reads the `width` bytes at
  /// `text.data()` whatever the text's size, so they must all be readable; in return the copy has a
  /// size known where it is written, which buys the call of copying a line.
  template <std::size_t width>
  void put_short_line(std::string_view text) {
    if (width + 2 > capacity_ - used_) {
      line(text);
      return;
    }
    char* const to = buffer_.get() + used_;
    std::memcpy(to, text.data(), width);
    std::memcpy(to + text.size(), "\r\n", 2);
    used_ += text.size() + 2;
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
  /// Hands on what is held, which the sink has stored when this returns; throws what the sink
  /// throws.
  void flush();
  /// False once a hand-over has failed (its bytes are gone, whatever is handed on after them), so
  /// that a caller who goes on after the failure can still tell that the sink does not hold
  /// everything that was put.
  bool intact() const { return intact_; }

 private:
  void put_large(std::string_view text);
  // Hands `bytes` to the sink, remembering a failure.
  void hand_on(std::string_view bytes);

  ByteSink& sink_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;  // `capacity_` bytes
  bool intact_ = true;
};

}  // namespace vorndal
