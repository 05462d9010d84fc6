#pragma once
// The routine rows of a baseline, held compactly: their names in one arena of bytes, each row a
// record of fixed size that refers to them, so that a baseline of many rows costs little more
// than its names.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/integer_text.h"

namespace vorndal {

/// A routine row as a baseline holds it, with names of its own. Its names are those the
/// baseline's summary holds, which are UTF-8 (the summary's reading of the table's bytes); `ext` is
/// none also where a baseline written before the extension was recorded has a file name.
struct BaselineRow {
  std::optional<std::string> file{};
  std::optional<std::string> ext{};
  std::string routine{};
  Integer complexity = 0;
  std::uint64_t line = 0;  // its line in the baseline's table
  bool operator==(const BaselineRow&) const = default;
};

/// A baseline's row as seen in place: its names refer to the rows' arena, and stay valid as long
/// as the rows they came from.
struct BaselineRowView {
  std::optional<std::string_view> file{};
  std::optional<std::string_view> ext{};
  std::string_view routine{};
  Integer complexity = 0;
  std::uint64_t line = 0;

  /// The row with names of its own.
  BaselineRow copy() const;
  bool operator==(const BaselineRowView&) const = default;
};

/// The rows in the order of the baseline's table. Rows of one source file after another share
/// its names. Throws std::bad_alloc when the names outgrow the arena (4 GiB) or memory runs out.
class BaselineRows {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = BaselineRowView;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = BaselineRowView;

    const_iterator() = default;
    const_iterator(const BaselineRows* rows, std::size_t at) : rows_(rows), at_(at) {}
    BaselineRowView operator*() const { return (*rows_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    const BaselineRows* rows_ = nullptr;
    std::size_t at_ = 0;
  };
  using iterator = const_iterator;
  using value_type = BaselineRowView;

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  /// The row at `index` (< size()).
  BaselineRowView operator[](std::size_t index) const;
  /// Its complexity, its routine name and the index of its file's names (shared by the rows of one
  /// source file in a row) alone, which a look-up reads most.
  std::uint32_t place(std::size_t index) const { return records_[index].place; }
  Integer complexity(std::size_t index) const { return records_[index].complexity; }
  std::string_view routine(std::size_t index) const {
    const Name name = records_[index].routine;
    return std::string_view(arena_).substr(name.at, name.size);
  }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  /// Appends `row`, copying its names.
  void push_back(const BaselineRowView& row);
  /// Gives the row at `index` the names of `row` (its complexity and line stay).
  void rename(std::size_t index, const BaselineRowView& row);
  /// Puts the rows in the order of their lines, where those from `first_added` on were appended
  /// after the others; each part in order of lines is merged with the other, and otherwise the
  /// whole is sorted, rows of one line keeping their order.
  void put_in_line_order(std::size_t first_added);

  /// The same rows, in the same order, as `rows`.
  friend bool operator==(const BaselineRows& held, const std::vector<BaselineRow>& rows);

 private:
  // A name in the arena; `size` is `none` for a name the row lacks.
  struct Name {
    static constexpr std::uint32_t none = UINT32_MAX;
    std::uint32_t at = 0;
    std::uint32_t size = none;
  };
  // A source file's names, shared by its rows.
  struct Place {
    Name file;
    Name ext;
  };
  struct Record {
    std::uint64_t line;
    Name routine;
    std::uint32_t place;  // an index of places_
    Integer complexity;
  };

  Name stored(std::optional<std::string_view> name);
  std::optional<std::string_view> name(Name name) const;
  bool holds(Name held, std::optional<std::string_view> name) const;

  std::string arena_;
  std::vector<Place> places_;
  // A deque grows in blocks, without the copy (and twice the memory) that a vector's growth takes.
  std::deque<Record> records_;
};

}  // namespace vorndal
