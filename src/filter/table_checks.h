#pragma once
// What the command line checks of a table as the scan reads it: that it is a VORNDAL table at all,
// and whether the scan ended at a stop line, past which the table may hold text it never reads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "filter/table_filter.h"
#include "text/failure.h"

namespace vorndal {

/// A table in which no column heading line ("FILE NAME" at positions 1..9) comes before its end or
/// its stop line: a file of some other kind, whose report would be empty and tell nothing.
class NotATable : public Failure {
 public:
  explicit NotATable(Place place)
      : Failure("not a VORNDAL table (no FILE NAME heading line)", std::move(place)) {}
};

/// A receiver of the scan that notes the column heading lines and the stop line.
class TableChecks : public ScanReceiver {
 public:
  /// `table` is the table's place, its name as the user gave it, for a failure.
  explicit TableChecks(Place table) : table_(std::move(table)) {}

  void heading_line(std::uint64_t /*line_number*/) { heading_seen_ = true; }
  void stop_line(std::uint64_t line_number) { stop_line_at_ = line_number; }
  /// Throws NotATable, placed at the table, when the scan told no column heading line. Told
  /// before the outputs hear of the end, so that none of them completes.
  template <class Profile>
  void table_end(const Profile& /*profile*/) {
    if (!heading_seen_) throw NotATable(table_);
  }

  /// The stop line's number, when the scan ended there.
  std::optional<std::uint64_t> stop_line_at() const { return stop_line_at_; }

 private:
  Place table_;
  bool heading_seen_ = false;
  std::optional<std::uint64_t> stop_line_at_;
};

}  // namespace vorndal
