#pragma once
// The writer of one piece of the JSON summary at a time (a list's entry, a head), into room
// reserved beforehand, with the summary's texts: the table's names as their readable text and,
// where they are not UTF-8, their bytes.

#include <charconv>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "report/json_string.h"
#include "report/utf8.h"

namespace vorndal {

/// Writes the JSON string of `summary_text(bytes)` at `to` (see summary_document.h) and returns
/// its end: the bytes escaped when they are UTF-8, their Latin-1 reading escaped otherwise.
char* write_careful_text(char* to, std::string_view bytes);

/// Writes `bytes` at `to` as two lower-case hexadecimal digits a byte and returns the end.
char* write_hex(char* to, std::string_view bytes);

/// Writes one piece of the summary (an entry of a list, a head) into room reserved for it
/// beforehand, so that no write of it checks for room.
class Piece {
 public:
  /// The room a piece needs whose texts from the table or the user hold `names` bytes: theirs,
  /// escaped, their bytes in hexadecimal, and ample room for the fixed parts, the tool's own texts
  /// and the numbers (the longest piece, the head, needs about 1,200 bytes of those).
  static constexpr std::size_t room_for(std::size_t names) {
    return 4096 + json_string_room(names) + 2 * names;
  }

  explicit Piece(std::string& room, std::size_t size) : room_(room) {
    if (room_.size() < size) room_.resize(size);
    to_ = room_.data();
  }
  std::string_view text() const {
    return {room_.data(), static_cast<std::size_t>(to_ - room_.data())};
  }

  void put(std::string_view bytes) {
    std::memcpy(to_, bytes.data(), bytes.size());
    to_ += bytes.size();
  }
  void put(char c) { *to_++ = c; }
  void spaces(std::size_t count) {
    std::memset(to_, ' ', count);
    to_ += count;
  }
  // A member's name in a compact entry, after the separator from the one before: `,"name":`.
  void key(std::string_view name, bool first = false) {
    if (!first) put(',');
    put('"');
    put(name);
    put("\":");
  }
  // A member of an object written one member a line, at `indent` spaces: `  "name": `.
  void member(std::size_t indent, std::string_view name) {
    spaces(indent);
    put('"');
    put(name);
    put("\": ");
  }
  template <class Number>
  void number(Number value) {
    to_ = std::to_chars(to_, to_ + 24, value).ptr;
  }
  template <class Number>
  void number_or_null(const std::optional<Number>& value) {
    if (value) {
      number(*value);
    } else {
      put("null");
    }
  }
  // `bytes` as the JSON string of `summary_text(bytes)`; plain ASCII, by far the most common, as
  // it stands.
  void text(std::string_view bytes) {
    if (needs_care(bytes)) {
      to_ = write_careful_text(to_, bytes);
      return;
    }
    put('"');
    put(bytes);
    put('"');
  }
  void text_or_null(std::optional<std::string_view> bytes) {
    if (bytes) {
      text(*bytes);
    } else {
      put("null");
    }
  }
  // The member `name` holding `bytes`, and after it, when they are not UTF-8, the member
  // `bytes_name` holding them in hexadecimal, so that a reader gets them back. A name that needs
  // no care, by far the most common, is looked at once.
  void name_member(std::string_view name, std::string_view bytes_name,
                   std::optional<std::string_view> bytes, bool first = false) {
    key(name, first);
    if (!bytes) {
      put("null");
      return;
    }
    if (!needs_care(*bytes)) {
      put('"');
      put(*bytes);
      put('"');
      return;
    }
    const bool utf8 = is_utf8(*bytes);
    to_ = write_careful_text(to_, *bytes);
    if (utf8) return;
    key(bytes_name);
    bytes_text(*bytes);
  }
  // `bytes` as a JSON string of two lower-case hexadecimal digits a byte.
  void bytes_text(std::string_view bytes) {
    put('"');
    to_ = write_hex(to_, bytes);
    put('"');
  }
  // A text of the tool's own, ASCII.
  void plain_text(std::string_view text) { to_ = write_json_string(to_, text); }

 private:
  std::string& room_;
  char* to_;
};

}  // namespace vorndal
