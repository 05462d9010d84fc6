#pragma once
// A JSON text handed to nlohmann-json's parser in pieces, from a stream or from memory, which
// keeps track of where the parser stands in it, so that a reader following the parser's events
// can place a value, or the byte the parser stopped at, by line and column without holding the
// text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "text/byte_stream.h"

namespace vorndal {

/// A byte's place in a text: its line and its byte in that line, both from 1.
struct TextPoint {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  bool operator==(const TextPoint&) const = default;
};

/// Hands the text to the parser through `begin()` and `end()`, an input range of its bytes read a
/// piece at a time. The parser takes a token's bytes, and for a number the byte after it, before
/// it tells its event; between two tokens that make events stand only blanks, ':' and ','. So the
/// value of an event begins at the first other byte taken after the event before it, which
/// `value_start` gives once `mark` has been called at each event. Bytes from 0x80 up never begin
/// a value (a byte order mark is passed over this way). After the text's document, `mark_end`
/// looks for the first byte that is not white space instead, which `after_end` then gives.
class JsonFeed {
 public:
  /// Bytes are read in pieces of this size.
  static constexpr std::size_t piece_size = std::size_t{64} * 1024;

  /// Reads `bytes` front to back (and whatever it throws: ReadError, Interrupted).
  explicit JsonFeed(ByteStream& bytes);
  /// Reads `text`, which must outlive the feed; between two pieces an interrupt is let in
  /// (`check_interrupt`), so that a long text in memory still ends on Ctrl-C.
  explicit JsonFeed(std::string_view text);
  JsonFeed(const JsonFeed&) = delete;
  JsonFeed& operator=(const JsonFeed&) = delete;

  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    iterator() = default;
    explicit iterator(JsonFeed* feed) : feed_(feed) {}
    reference operator*() const { return *feed_->at_; }
    iterator& operator++() {
      feed_->take();
      return *this;
    }
    iterator operator++(int) {
      feed_->take();
      return *this;
    }
    /// Only a comparison with the end is meaningful: it reads the next piece when one is due.
    friend bool operator==(const iterator& a, const iterator& b) {
      return a.at_end() == b.at_end();
    }

   private:
    bool at_end() const { return feed_ == nullptr || !feed_->has_byte(); }
    JsonFeed* feed_ = nullptr;
  };

  iterator begin() { return iterator(this); }
  iterator end() { return iterator(); }

  /// Starts looking for the next value's first byte (at each event of the parser).
  void mark() { looking_ = begins_value; }
  /// Where the value of the latest event began (see above); the text's start before any.
  TextPoint value_start() const { return value_start_; }
  /// Starts looking for the first byte after the document's end that is not white space (space,
  /// tab, line feed, carriage return), at the event that ends the document.
  void mark_end() {
    looking_ = not_white;
    after_end_ = true;
  }
  /// The same where the document is a number: the parser has taken the byte after it, if any, to
  /// see the number end, which is then the first byte after the document that it looks at.
  void mark_end_after_number();
  /// Where that byte stands, once taken since `mark_end` (or looked at by
  /// `mark_end_after_number`); none before.
  std::optional<TextPoint> after_end() const {
    if (!after_end_ || looking_ != 0) return std::nullopt;
    return value_start_;
  }
  /// Where the last byte taken stands when it is a NUL, which the parser takes for the end of the
  /// text wherever it stands between two tokens (and so, when the parser has read a document,
  /// for text after it); none otherwise.
  std::optional<TextPoint> nul_taken_last() const {
    if (taken() == 0 || last_taken() != '\0') return std::nullopt;
    return point_of(taken() - 1);
  }
  /// Where the byte at `offset` stands, for one of the last two bytes taken or the offset just
  /// past them: the parser's count of bytes when it stops lies there, since it puts back at most
  /// one byte. An offset further on is taken as the one just past them.
  TextPoint point_of(std::uint64_t offset) const;

  /// Passes over, unseen by the parser, the elements of the array whose '[' the parser has just
  /// taken but its last, when they are whole numbers written plainly (0, or digits not led by 0)
  /// separated by single commas, and the array ends within the piece being read: the parser takes
  /// its last element next.
  /// For an array whose elements nobody reads (a row's "columns"), which the parser would have
  /// taken without a fault, so that only its count of bytes then differs from the text's (see
  /// `text_offset`). Saves the parser's work on the most numerous values of a summary.
  void pass_plain_numbers();
  /// The offset in the text of the parser's count of bytes `parser_offset`.
  std::uint64_t text_offset(std::uint64_t parser_offset) const { return parser_offset + passed_; }

 private:
  bool has_byte() { return at_ != limit_ || refill(); }
  bool refill();
  void take() {
    const char c = *at_++;
    if (c == '\n') {
      ++line_;
      previous_line_start_ = line_start_;
      line_start_ = taken();
    }
    if (looking_ != 0 && (byte_kinds[static_cast<unsigned char>(c)] & looking_) != 0) {
      looking_ = 0;
      const std::uint64_t at = taken() - 1;
      value_start_ = {.line = line_, .column = at - line_start_ + 1};
    }
  }
  // What a byte may be, as bits of `byte_kinds`: not white space (space, tab, line feed, carriage
  // return); and besides not ':', ',' nor from 0x80 up, so that it begins a value.
  static constexpr std::uint8_t not_white = 1;
  static constexpr std::uint8_t begins_value = 2;
  static constexpr std::array<std::uint8_t, 256> byte_kinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (std::size_t c = 0; c < kinds.size(); ++c) {
      const bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r';
      const bool between = white || c == ':' || c == ',' || c >= 0x80;
      kinds[c] = static_cast<std::uint8_t>((white ? 0 : not_white) | (between ? 0 : begins_value));
    }
    return kinds;
  }();
  // The last byte taken, once one has been.
  char last_taken() const { return at_ != piece_ ? at_[-1] : last_of_pieces_before_; }
  // The bytes taken so far.
  std::uint64_t taken() const { return piece_offset_ + static_cast<std::uint64_t>(at_ - piece_); }

  ByteStream* bytes_ = nullptr;
  std::string_view text_{};
  std::unique_ptr<char[]> buffer_{};
  const char* piece_ = nullptr;  // the piece being taken: its first byte, the next, its end
  const char* at_ = nullptr;
  const char* limit_ = nullptr;
  std::uint64_t piece_offset_ = 0;  // the bytes before the piece
  char last_of_pieces_before_ = 0;  // the last byte of those
  std::uint64_t line_ = 1;
  std::uint64_t line_start_ = 0;  // the offset of the line's first byte
  std::uint64_t previous_line_start_ = 0;
  bool exhausted_ = false;               // a byte was asked for past the last
  std::uint8_t looking_ = begins_value;  // the kind of byte looked for; 0: none
  bool after_end_ = false;
  TextPoint value_start_{};
  std::uint64_t passed_ = 0;  // the bytes passed over, unseen by the parser
};

}  // namespace vorndal
