#pragma once
// What the reader of a baseline keeps of the summary's values as the parser tells them: each
// value's kind, number and place, and one row's members, checked once the row has ended, and the
// fault that a refusal then tells.

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "report/baseline_rows.h"
#include "report/json_feed.h"
#include "report/summary_fields.h"
#include "text/integer_text.h"

namespace vorndal::baseline_values {

namespace field = summary_fields;

inline constexpr std::int64_t integer_lowest = std::numeric_limits<Integer>::min();
inline constexpr std::int64_t integer_highest = std::numeric_limits<Integer>::max();
inline constexpr std::int64_t count_highest = std::numeric_limits<std::int64_t>::max();
inline constexpr std::string_view not_a_summary = "not a vorndal-filter summary: ";

// A value as the reader keeps it: what a diagnostic says of it, the number it is, where it begins.
struct Value {
  enum class Kind {
    none,
    null,
    boolean,
    integer,
    unsigned_integer,
    floating,
    string,
    object,
    array
  };
  Kind kind = Kind::none;  // none: the member is missing
  std::int64_t integer = 0;
  std::uint64_t unsigned_integer = 0;
  double floating = 0;
  TextPoint at{};

  bool present() const { return kind != Kind::none; }
  // The number of a whole number.
  std::int64_t number() const {
    return kind == Kind::integer ? integer : static_cast<std::int64_t>(unsigned_integer);
  }

  // "a string", "an array", or the number itself.
  std::string described() const {
    switch (kind) {
      case Kind::null:
        return "null";
      case Kind::object:
        return "an object";
      case Kind::array:
        return "an array";
      case Kind::string:
        return "a string";
      case Kind::boolean:
        return "a boolean";
      case Kind::integer:
        return std::to_string(integer);
      case Kind::unsigned_integer:
        return std::to_string(unsigned_integer);
      case Kind::floating:
        return nlohmann::json(floating).dump();
      default:
        return "something else";
    }
  }

  // The number when it is whole and within lowest..highest; none otherwise.
  std::optional<std::int64_t> whole(std::int64_t lowest, std::int64_t highest) const {
    if (kind == Kind::unsigned_integer) {
      if (unsigned_integer > static_cast<std::uint64_t>(highest)) return std::nullopt;
      return static_cast<std::int64_t>(unsigned_integer);
    }
    if (kind != Kind::integer || integer < lowest || integer > highest) return std::nullopt;
    return integer;
  }
};

// A refusal found in the text, told only once the whole text has proved to be JSON.
struct Fault {
  std::string reason;
  std::optional<TextPoint> at;  // none for a member missing from the top level
};

inline std::optional<Fault> wrong_kind(const std::string& name, const Value& value,
                                       const std::string& expected) {
  return Fault{.reason = std::string(not_a_summary) + name + " is " + value.described() + ", not " +
                         expected,
               .at = value.at};
}

// The bytes that `text` gives as two hexadecimal digits each (either case); none for any other
// text.
inline std::optional<std::string> bytes_of_hex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]);
    const int low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

inline std::string range_of(std::int64_t lowest, std::int64_t highest) {
  return highest == count_highest
             ? std::to_string(lowest) + " or more"
             : "from " + std::to_string(lowest) + " to " + std::to_string(highest);
}

// One object of "rows" as its members arrive (a name met twice is the reader's to refuse).
class RowFields {
  // Whether `key` is `name`: a comparison of a few bytes where `name` is known, as it is here.
  static bool is(std::string_view key, std::string_view name) {
    return key.size() == name.size() && std::memcmp(key.data(), name.data(), name.size()) == 0;
  }

 public:
  enum Member { file, ext, routine, complexity, line, file_bytes, ext_bytes, routine_bytes, other };

  static Member member_of(std::string_view key) {
    if (key.size() < field::ext.size() || key.size() > field::routine_bytes.size()) return other;
    if (is(key, field::file)) return file;
    if (is(key, field::ext)) return ext;
    if (is(key, field::routine)) return routine;
    if (is(key, field::complexity)) return complexity;
    if (is(key, field::line)) return line;
    if (is(key, field::file_bytes)) return file_bytes;
    if (is(key, field::ext_bytes)) return ext_bytes;
    if (is(key, field::routine_bytes)) return routine_bytes;
    return other;
  }

  void start(std::size_t index, TextPoint at) {
    index_ = index;
    at_ = at;
    values_.fill(Value{});
  }
  // Whether the row has had a value of `member` (not `other`).
  bool has(Member member) const { return values_[member].present(); }
  void set(Member member, const Value& value) {
    if (member != other) values_[member] = value;
  }
  void set_text(Member member, const Value& value, const std::string& text) {
    if (member == other) return;
    values_[member] = value;
    texts_[member] = text;
  }

  // The row, or the first fault of its members in the order file, routine, complexity, line and
  // ext, then the bytes of each name, under the summary version `version` (from 2 on, "ext" is
  // required; from 3 on, a name's bytes, when given, are hexadecimal digits, two a byte).
  // Whether `check` finds no fault under any version: the common case, told without building a
  // fault. A row with a name's bytes is never sound here.
  bool sound() const {
    if (has_bytes()) return false;
    const auto is = [&](Member member, Value::Kind kind) { return values_[member].kind == kind; };
    const auto text_or_null = [&](Member member) {
      return is(member, Value::Kind::string) || is(member, Value::Kind::null);
    };
    return text_or_null(file) && is(routine, Value::Kind::string) &&
           values_[complexity].whole(integer_lowest, integer_highest) &&
           values_[line].whole(0, count_highest) && text_or_null(ext);
  }

  std::optional<Fault> check(unsigned version) const {
    if (auto fault = optional_text(file, field::file)) return fault;
    if (auto fault = required(routine, field::routine)) return fault;
    if (values_[routine].kind != Value::Kind::string) {
      return wrong_kind(name(field::routine), values_[routine], "a string");
    }
    if (auto fault = whole(complexity, field::complexity, integer_lowest, integer_highest)) {
      return fault;
    }
    if (auto fault = whole(line, field::line, 0, count_highest)) return fault;
    if (version >= 2 || values_[ext].present()) {
      if (auto fault = optional_text(ext, field::ext)) return fault;
    }
    if (version < 3) return std::nullopt;
    if (auto fault = hex(file_bytes, field::file_bytes)) return fault;
    if (auto fault = hex(ext_bytes, field::ext_bytes)) return fault;
    return hex(routine_bytes, field::routine_bytes);
  }

  // Whether the row gives the bytes of a name.
  bool has_bytes() const {
    return values_[file_bytes].present() || values_[ext_bytes].present() ||
           values_[routine_bytes].present();
  }

  // The row's names as bytes: each name's bytes where given (a sound row of version 3), its text
  // otherwise.
  BaselineRow bytes_row() const {
    BaselineRow row = this->row().copy();
    const auto replace = [&](Member bytes, auto& name) {
      if (values_[bytes].kind == Value::Kind::string) name = *bytes_of_hex(texts_[bytes]);
    };
    replace(routine_bytes, row.routine);
    if (row.file) replace(file_bytes, *row.file);
    if (row.ext) replace(ext_bytes, *row.ext);
    return row;
  }

  // The row that `check` found sound.
  BaselineRowView row() const {
    const auto text = [&](Member member) -> std::optional<std::string_view> {
      if (values_[member].kind != Value::Kind::string) return std::nullopt;
      return texts_[member];
    };
    return {.file = text(file),
            .ext = text(ext),
            .routine = texts_[routine],
            .complexity = static_cast<Integer>(values_[complexity].number()),
            .line = static_cast<std::uint64_t>(values_[line].number())};
  }

 private:
  std::string name(std::string_view key = {}) const {
    std::string text = std::string(field::rows) + '[' + std::to_string(index_) + ']';
    if (!key.empty()) (text += '.') += key;
    return text;
  }
  std::optional<Fault> required(Member member, std::string_view key) const {
    if (values_[member].present()) return std::nullopt;
    return Fault{
        .reason = std::string(not_a_summary) + name() + " has no \"" + std::string(key) + '"',
        .at = at_};
  }
  std::optional<Fault> optional_text(Member member, std::string_view key) const {
    if (auto fault = required(member, key)) return fault;
    const Value::Kind kind = values_[member].kind;
    if (kind == Value::Kind::null || kind == Value::Kind::string) return std::nullopt;
    return wrong_kind(name(key), values_[member], "a string or null");
  }
  std::optional<Fault> hex(Member member, std::string_view key) const {
    const Value& value = values_[member];
    if (!value.present()) return std::nullopt;
    if (value.kind == Value::Kind::string && bytes_of_hex(texts_[member])) return std::nullopt;
    return wrong_kind(name(key), value, "a string of hexadecimal digits, two a byte");
  }
  std::optional<Fault> whole(Member member, std::string_view key, std::int64_t lowest,
                             std::int64_t highest) const {
    if (auto fault = required(member, key)) return fault;
    if (values_[member].whole(lowest, highest)) return std::nullopt;
    return wrong_kind(name(key), values_[member], "a whole number " + range_of(lowest, highest));
  }

  std::size_t index_ = 0;
  TextPoint at_{};
  std::array<Value, other> values_{};
  std::array<std::string, other> texts_{};
};

}  // namespace vorndal::baseline_values
