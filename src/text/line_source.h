#pragma once
// The line reader: the only place where bytes become text. It serves standard input (the answers)
// and the table file alike; the two differ only in the block size they read with.
//
// Bytes become items: CR and Ctrl-Z are dropped wherever they stand; LF ends a line; FF is a
// page break that ends the current line unless it directly follows an LF; every other byte is a
// character, stored unchanged. When the stream ends after text that no line end closed, that text
// is a last line (so a stream of no bytes holds one empty line).

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "text/byte_stream.h"

namespace vorndal {

/// Characters a line read can place in `LineBuffer`; a longer line arrives in pieces.
inline constexpr std::size_t line_width = 100;

/// The shared working line: positions 1..100 (indices 0..99) and the count `last` placed by the
/// latest read. Positions after `last` keep what they held.
struct LineBuffer {
  std::array<char, line_width> chars;
  std::size_t last = 0;

  /// The character at `position`, counted from 1 as the table's format is written.
  char at(std::size_t position) const { return chars[position - 1]; }
  /// The characters of positions `first`..`first + count - 1`, counted from 1.
  std::string_view at(std::size_t first, std::size_t count) const {
    return std::string_view(chars.data() + first - 1, count);
  }
  /// The characters the latest read placed.
  std::string_view text() const { return std::string_view(chars.data(), last); }
};

/// A line as the table scan looks at it, wherever it lies (in a `LineBuffer` or in place in the
/// read block): positions counted from 1, and a position past the line's end reads as a space, as
/// in a `LineBuffer` reset to `blank_line` before the read.
class LineView {
 public:
  explicit LineView(std::string_view text) : text_(text) {}

  std::string_view text() const { return text_; }
  /// True when the line's own characters reach `position`.
  bool reaches(std::size_t position) const { return position <= text_.size(); }
  /// The characters of positions `first`..`first + count - 1`, which the line must reach.
  std::string_view at(std::size_t first, std::size_t count) const {
    return text_.substr(first - 1, count);
  }
  /// The character at `position`, counted from 1; a space past the end.
  char at(std::size_t position) const {
    return position <= text_.size() ? text_[position - 1] : ' ';
  }
  /// True when positions `first`.. hold `expected`, positions past the end reading as spaces.
  bool holds(std::size_t first, std::string_view expected) const {
    if (first - 1 + expected.size() <= text_.size()) {
      return text_.substr(first - 1, expected.size()) == expected;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (at(first + i) != expected[i]) return false;
    }
    return true;
  }

 private:
  std::string_view text_;
};

/// A line of 100 spaces, the reset value of `LineBuffer`.
inline constexpr LineBuffer blank_line = [] {
  LineBuffer blank{};
  blank.chars.fill(' ');
  return blank;
}();

/// Standard input is read one byte per read, so that no byte beyond the current answer is taken.
inline constexpr std::size_t console_block = 1;
/// The table file is read in large blocks; the block size changes no line.
inline constexpr std::size_t table_block = std::size_t{256} * 1024;

/// A byte stream with its reading state.
class LineSource {
 public:
  /// Reads `stream` in blocks of `block_size` bytes.
  LineSource(ByteStream& stream, std::size_t block_size);
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  /// Drops the stream's read ahead into the spare block, which goes with the source.
  ~LineSource();

  /// LF, FF, CR and Ctrl-Z: the bytes that are not simply characters of a line.
  static bool is_special(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b <= 26 && ((1u << b) & (1u << 10 | 1u << 12 | 1u << 13 | 1u << 26)) != 0;
  }

 private:
  friend std::size_t read_line(LineSource& source, LineBuffer& line_buffer);
  friend bool end_of_input(LineSource& source);
  friend class PlainLines;  // takes plain lines in place from the block

  enum class Item { character, line_end, end };

  /// True when the next byte is a character of a line: the common case, told without a call.
  bool at_character() const { return pos_ != end_ && !held_line_end_ && !is_special(*pos_); }
  /// Passes over bytes that give no item and tells what the next item is, taking nothing. The
  /// common case, a character, is told without a call.
  Item next_item() { return at_character() ? Item::character : scan_item(); }
  Item scan_item();
  /// Takes the line end that `next_item` announced.
  void take_line_end();
  /// Takes an LF or a CR LF standing at the reading position, the common ends of a line, at once.
  bool take_common_line_end();
  bool fill();

  // The block is page-aligned (the kernel copies into it fastest so) and not zero-filled.
  struct alignas(4096) Page {
    char bytes[4096];
  };

  ByteStream& stream_;
  std::size_t block_size_;
  std::unique_ptr<Page[]> pages_;  // two blocks: one being read by the scan, one being filled
  char* block_;                    // the bytes read are [block_, end_); a NUL follows them
  char* spare_;                    // the other block, which the stream may be reading ahead into
  std::size_t fills_ = 0;  // blocks read so far: tells a reader of the block that it changed
  const char* pos_ = nullptr;
  char* end_ = nullptr;
  unsigned char previous_byte_ = ' ';
  bool stream_ended_ = false;
  bool held_line_end_ = false;  // a line end taken by `end_of_input` and not yet delivered
};

/// Places the next line, or the next 100 characters of a longer one, in positions 1..`last` of
/// `line_buffer` and returns `last`; positions after `last` are untouched. When 100 characters
/// have been placed, nothing more is taken: the rest of the line, with its end, comes next.
/// Throws ReadPastEnd when no line remains (leaving `line_buffer` as it was), and what the stream
/// throws.
std::size_t read_line(LineSource& source, LineBuffer& line_buffer);

/// True when, from the current position, no line remains, or exactly one remains and it is empty.
/// Takes nothing that `read_line` would deliver. Throws what the stream throws.
bool end_of_input(LineSource& source);

}  // namespace vorndal
