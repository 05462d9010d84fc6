#pragma once
// What the command line checks of a table as the scan reads it: that it is a VORNDAL table at all,
// that it does not begin with a byte order mark, that it is whole (the scan ended at its stop
// line, so that no routine of a table cut short goes uncounted), and whether text follows the stop
// line, which the scan never reads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "filter/table_filter.h"
#include "text/failure.h"
#include "text/line_source.h"

namespace vorndal {

/// A table in which no column heading line ("FILE NAME" at positions 1..9) comes before its end or
/// its stop line: a file of some other kind, whose report would be empty and tell nothing.
class NotATable : public Failure {
 public:
  explicit NotATable(Place place)
      : Failure("not a VORNDAL table (no FILE NAME heading line)", std::move(place)) {}
};

/// A table that begins with the UTF-8 byte order mark (EF BB BF): the mark stands at position 1 of
/// its first line, where no line of a VORNDAL table can begin so, and hides its heading. Placed at
/// line 1.
class TableByteOrderMark : public Failure {
 public:
  explicit TableByteOrderMark(Place place)
      : Failure("table with a byte order mark", std::move(place)) {}
};

/// A table that ends without its stop line ("  TOTALS"): cut short (a copy or a transfer that
/// stopped), of headings only, or one whose lines end in lone CRs, which the line rules drop, so
/// that it is one line. Its report would pass for a whole one. Placed at the table's last line.
class NoTotalsLine : public Failure {
 public:
  explicit NoTotalsLine(Place place) : Failure("table without its TOTALS line", std::move(place)) {}
};

/// The UTF-8 byte order mark.
inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

/// A receiver of the scan that notes the column heading lines and the stop line.
class TableChecks : public ScanReceiver {
 public:
  /// `lines` is the table's line source, read by the scan: its place (the table's name as the user
  /// gave it) for a failure, its line count for the line a table cut short ends on.
  explicit TableChecks(const LineSource& lines) : lines_(lines) {}

  void heading_line(std::uint64_t /*line_number*/) { heading_seen_ = true; }
  /// Throws TableByteOrderMark when the first line begins with a byte order mark (a line whose
  /// position 1 is not a space is told as a source-file line).
  void source_file(std::uint64_t line_number, std::string_view text) {
    if (line_number == 1 && text.starts_with(utf8_byte_order_mark)) {
      throw TableByteOrderMark(at_line(lines_.place(), 1));
    }
  }
  void stop_line(std::uint64_t line_number) { stop_line_at_ = line_number; }
  /// Throws NotATable, placed at the table, when the scan told no column heading line, and else
  /// NoTotalsLine, placed at the last line read, when it told no stop line. Told before the
  /// outputs hear of the end, so that none of them completes.
  template <class Profile>
  void table_end(const Profile& /*profile*/) {
    if (!heading_seen_) throw NotATable(lines_.place());
    if (!stop_line_at_) throw NoTotalsLine(at_line(lines_.place(), lines_.line_number()));
  }

  /// The stop line's number, when the scan ended there.
  std::optional<std::uint64_t> stop_line_at() const { return stop_line_at_; }

 private:
  const LineSource& lines_;
  bool heading_seen_ = false;
  std::optional<std::uint64_t> stop_line_at_;
};

}  // namespace vorndal
