#pragma once
// The line reader: the only place where bytes become text. It serves standard input (the answers)
// and the table file alike; the two differ only in the block size they read with.
//
// Bytes become items: CR and Ctrl-Z are dropped wherever they stand; LF ends a line; FF is a
// page break that ends the current line unless it directly follows an LF; every other byte is a
// character, stored unchanged. When the stream ends after text that no line end closed, that text
// is a last line (so a stream of no bytes holds one empty line).

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/byte_stream.h"
#include "text/plain_lines.h"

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
    return std::string_view(text_.data() + first - 1, count);
  }
  /// The character at `position`, counted from 1; a space past the end.
  char at(std::size_t position) const {
    return position <= text_.size() ? text_[position - 1] : ' ';
  }
  /// True when positions `first`.. hold `expected`, positions past the end reading as spaces.
  bool holds(std::size_t first, std::string_view expected) const {
    if (first - 1 + expected.size() <= text_.size()) return at(first, expected.size()) == expected;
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

/// A byte stream with its reading state: the line reader's operations, the in-place taking of
/// plain lines for the table scan, and the count of the lines delivered.
class LineSource {
 public:
  /// Reads `stream` in blocks of `block_size` bytes. `place` names the source in failures: its
  /// role ("table") and the file as the user gave it, or "standard input".
  LineSource(ByteStream& stream, std::size_t block_size, Place place = {});
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  /// Places the next line, or the next 100 characters of a longer one, in positions 1..`last` of
  /// `line_buffer` and returns `last`; positions after `last` are untouched. When 100 characters
  /// have been placed, nothing more is taken: the rest of the line, with its end, comes next.
  /// Throws ReadPastEnd when no line remains (leaving `line_buffer` as it was), and what the
  /// stream throws.
  std::size_t read_line(LineBuffer& line_buffer);

  /// True when, from the current position, no line remains, or exactly one remains and it is
  /// empty. Takes nothing that `read_line` would deliver. Throws what the stream throws.
  bool end_of_input();

  /// Why `take_plain_lines` returned.
  enum class PlainRun {
    not_plain,    // the next line is not plain, or not wholly in the block: nothing of it is taken
    stopped,      // `on_line` returned false
    end_unknown,  // only `end_of_input` can tell whether another line follows
  };

  /// The table scan's fast path through the line rules: takes plain lines where they lie in the
  /// block, one after another, and calls `on_line(characters, line_number)` for each. A plain line
  /// holds no control code and no byte above 127, has at most 99 characters and ends in LF or
  /// CR LF inside the block, so that `read_line` would deliver exactly its bytes and take its end;
  /// every other line, and every line after a look-ahead of `end_of_input`, is left to
  /// `read_line`. When `on_line` returns true and the block shows that `end_of_input` would say
  /// false, goes on with the next line. On return, and when `on_line` throws, the source stands
  /// exactly where `read_line` would have left it after the last line taken, with its line count
  /// as `read_line` would have left it. The characters stay valid until the source reads again,
  /// and the `line_width` bytes from their start are readable.
  template <class OnLine>
  PlainRun take_plain_lines(OnLine&& on_line);

  /// Reads on from the line the latest read delivered (first the rest of it, when that read left
  /// it) and returns the number of the first line after it that holds a character other than a
  /// space or a tab, where reading stops; none when nothing but such characters, line ends and the
  /// bytes the line rules drop follow, read to the end of the source. For the command line's look
  /// past the stop line, which the scan itself never reads beyond. Throws what the stream throws.
  std::optional<std::uint64_t> line_of_text_after();

  /// The number of the line the latest `read_line` or `on_line` call delivered, or of the line a
  /// piece of it belongs to: 1 plus the line ends (an LF, or a form feed that ends a line) before
  /// it. 0 before the first read.
  std::uint64_t line_number() const { return line_number_; }
  /// The source's name as it was given.
  const std::string& name() const { return place_.file; }
  /// The source's place as it was given, for the failures found in its lines.
  const Place& place() const { return place_; }

  /// LF, FF, CR and Ctrl-Z: the bytes that are not simply characters of a line.
  static bool is_special(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b <= 26 && ((1u << b) & (1u << 10 | 1u << 12 | 1u << 13 | 1u << 26)) != 0;
  }

 private:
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
  /// Marks the control codes of the block, once per block, for `take_plain_lines`; the chunk
  /// after the bytes read is marked as all control codes.
  void mark_block();
  /// True when `end_of_input` would say false with the reading position at `next` (and no
  /// look-ahead held), and the bytes in the block already show it: a character comes next, or an
  /// empty line and then a character or a line end. False when only `end_of_input` can tell.
  bool more_lines_shown_at(const char* next) const;

  // The block is page-aligned (the kernel copies into it fastest so) and not zero-filled.
  struct alignas(4096) Page {
    char bytes[4096];
  };

  ByteStream& stream_;
  std::size_t block_size_;
  Place place_;
  std::unique_ptr<Page[]> pages_;
  char* block_;  // the bytes read are [block_, end_); a NUL follows them
  const char* pos_ = nullptr;
  char* end_ = nullptr;
  unsigned char previous_byte_ = ' ';
  bool stream_ended_ = false;
  bool held_line_end_ = false;  // a line end taken by `end_of_input` and not yet delivered
  std::uint64_t line_number_ = 0;
  std::uint64_t line_ended_ = 1;  // 1 when the latest read took its line end, 0 when it left it

  // The block's control codes, 64 bytes a mask, marked when the fast path first looks at it.
  MarkMethod mark_method_;
  std::unique_ptr<std::uint64_t[]> marks_;
  bool marked_ = false;                   // `marks_` describe the bytes now in the block
  const char* characters_end_ = nullptr;  // just after the block's last character, or its start
};

// Inlined into its caller, the scan, so that what the handler uses stays in registers for the run.
template <class OnLine>
[[gnu::always_inline]] inline LineSource::PlainRun LineSource::take_plain_lines(OnLine&& on_line) {
  if (pos_ == end_ || held_line_end_) return PlainRun::not_plain;
  if (!marked_) mark_block();
  // The cursor lives in locals for the run, so that the handler's writes cannot make the compiler
  // reload it.
  const auto offset = static_cast<std::size_t>(pos_ - block_);
  const char* chunk = block_ + offset / chunk_size * chunk_size;
  const std::uint64_t* mark = &marks_[offset / chunk_size];
  std::uint64_t controls = *mark & ~std::uint64_t{0} << offset % chunk_size;
  const char* const characters_end = characters_end_;
  const auto next_chunk = [&] {
    chunk += chunk_size;
    controls = *++mark;
  };
  // The source's state follows the lines taken when the run ends, also by a throw from `on_line`,
  // rather than line by line. A line that follows one whose end the latest read left is that
  // line's rest, of its number.
  struct Taken {
    LineSource& source;
    const char* at;             // after the last line taken
    std::uint64_t line_number;  // of the last line taken
    ~Taken() {
      if (at != source.pos_) {
        source.pos_ = at;
        source.previous_byte_ = '\n';
        source.line_number_ = line_number;
        source.line_ended_ = 1;
      }
    }
  } taken{*this, pos_, line_number_ + line_ended_ - 1};
  const char* start = pos_;
  for (;;) {
    // The first control code at or after `start`. The NUL after the bytes read is one (and bits
    // past it are all set), so no test of the end is needed here or below.
    while (controls == 0) next_chunk();
    const char* const first = chunk + static_cast<unsigned>(std::countr_zero(controls));
    const char* line_end = first;
    if (*first == '\r') {
      // The one control code a plain line may hold: the CR of its CR LF.
      line_end = first + 1;
      if (*line_end != '\n') return PlainRun::not_plain;
    } else if (*first != '\n') {
      return PlainRun::not_plain;
    }
    const auto length = static_cast<std::size_t>(first - start);
    if (length >= line_width) return PlainRun::not_plain;
    controls &= controls - 1;
    if (line_end != first) {
      // The LF after the CR: the next mark, in this chunk or at the start of the next.
      if (controls == 0) next_chunk();
      controls &= controls - 1;
    }
    const char* const next = line_end + 1;
    taken.at = next;
    ++taken.line_number;
    if (!on_line(std::string_view(start, length), taken.line_number)) return PlainRun::stopped;
    // The end test: a character at or after `next` shows that a line with characters remains.
    // Only the last lines of the block, after its last character, need more of a look.
    if (next >= characters_end && !more_lines_shown_at(next)) return PlainRun::end_unknown;
    start = next;
  }
}

}  // namespace vorndal
