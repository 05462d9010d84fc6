#pragma once
// The routines below a summary's threshold, as a summary of version 3 lists them ("below_files"
// and "below"), kept compactly as the parser tells them and added to the baseline's rows once the
// whole summary is read, so that a baseline of version 3 knows every routine of its table.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/baseline_rows.h"
#include "report/baseline_values.h"

namespace vorndal::baseline_values {

/// Follows the two lists through the parser's events, checking each entry once it has ended.
/// The later of two lists of one name counts; what a list holds counts only for a summary of
/// version 3, which the reader decides at the end.
class BelowLists {
 public:
  /// "below_files" starts: each element an object with "file" and "ext" (strings) and, when its
  /// bytes are not UTF-8, "file_bytes" and "ext_bytes" (hexadecimal).
  void files_start();
  void file_start(TextPoint at);
  void file_key(std::string_view key);
  void file_value(const Value& value, const std::string* text);
  void file_end();
  /// An element of "below_files" that is no object.
  void file_not_object(const Value& value);

  /// "below" starts: each element an array [file, routine, complexity, line] with the routine's
  /// bytes fifth when they are not UTF-8; `file` is an index of "below_files" or null.
  void entries_start();
  void entry_start(TextPoint at);
  void entry_value(const Value& value, const std::string* text);
  void entry_end();
  /// An element of "below" that is no array.
  void entry_not_array(const Value& value);

  /// The first fault of either list (of the latest of each).
  std::optional<Fault> fault() const;

  /// Adds each entry of "below" to `rows` (which holds the summary's "rows", in table order) with
  /// its file's names, and puts them all in table order, by line; a fault when an entry's file is
  /// no index of "below_files". Throws std::bad_alloc when the rows do not fit in memory.
  std::optional<Fault> add_to(BaselineRows& rows);

 private:
  enum FileMember { file, ext, file_bytes, ext_bytes, file_other };
  struct File {
    std::string file;
    std::string ext;
  };
  struct Entry {
    std::uint64_t file;  // `no_file` for a routine with no source-file line above it
    std::uint32_t name_at;
    std::uint32_t name_size;
    Integer complexity;
    std::uint64_t line;
  };
  static constexpr std::uint64_t no_file = UINT64_MAX;

  std::string entry_name(std::size_t index) const;
  std::optional<Fault> file_fault() const;
  std::optional<Fault> entry_fault() const;

  std::vector<File> files_{};
  std::optional<Fault> files_fault_{};
  std::size_t file_count_ = 0;
  TextPoint file_at_{};
  FileMember file_member_ = file_other;
  Value file_values_[file_other]{};
  std::string file_texts_[file_other]{};

  std::deque<Entry> entries_{};
  std::string names_{};
  std::optional<Fault> entries_fault_{};
  std::size_t entry_count_ = 0;
  TextPoint entry_at_{};
  std::size_t entry_size_ = 0;  // the elements of the entry being read
  Value entry_values_[5]{};
  std::string entry_texts_[5]{};
  // The entry naming the highest file, and where it stands, to place a file beyond the list.
  std::uint64_t highest_file_ = 0;
  std::size_t highest_entry_ = 0;
  std::optional<TextPoint> highest_at_{};
};

}  // namespace vorndal::baseline_values
