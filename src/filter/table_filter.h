#pragma once
// The table scan: walks the VORNDAL table once, copies its source-file lines and the routine rows
// at or above the threshold into the report, and counts every routine row into the profile.

#include <cstdint>
#include <string_view>

#include "filter/profile.h"
#include "text/integer_text.h"
#include "text/line_source.h"
#include "text/output.h"

namespace vorndal {

/// Where the scan stands in the table: the number of the line being looked at, 1 plus the line
/// ends before it (an LF, or a form feed that ends a line). The pieces of a line longer than 100
/// characters share its number. Owned by the caller, so that a failure can be placed afterwards.
struct ScanPosition {
  std::uint64_t line_number = 1;
};

/// Told of every line the scan writes to the report, as it is written; for a summary of the run.
/// A scan without one pays nothing for it.
class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  /// A source-file line (or piece of a long one), exactly as written.
  virtual void source_line(std::uint64_t line_number, std::string_view text) = 0;
  /// A routine row at or above the threshold: positions 1..75 as written, and its complexity.
  virtual void routine_row(std::uint64_t line_number, std::string_view row, Integer complexity) = 0;
};

/// How the scan reads its lines: `in_place` takes plain lines where they lie in the read block and
/// gives exactly what `exact`, every line through `read_line`, gives; `exact` is there to check
/// that.
enum class LineReading { in_place, exact };

/// Reads `in_file` line by line until the stop line "  TOTALS" or the end of the table; a line that
/// is not taken in place is read into `line_buffer`. Each line is classified by fixed positions (a
/// position past the line's end reads as a space):
/// - "FILE NAME" at position 1: a column heading, dropped;
/// - any other character but a space at position 1: a source-file line, written as read;
/// - a space at positions 1 and 3: empty or indented text, dropped;
/// - "  global/file " at positions 1..14: a file-level row, dropped and not counted;
/// - a decimal digit at position 19: a routine row; its complexity is positions 17..19. It is
///   written as exactly positions 1..75 when the complexity is at or above `threshold`, and counted
///   in `profile` in any case;
/// - anything else: dropped.
/// The stop line is never examined. The last line of a table without a stop line is treated like
/// every other line, whatever empty lines follow it; the scan ends after it, when `end_of_input`
/// says the table holds no further line. `position` follows the scan and, after a failure, names
/// the line it arose on. Throws BadNumber for a complexity field that is no number,
/// CounterOverflow, and what reading and writing throw; the report keeps what was written before.
void filter_table(LineSource& in_file, Output& out_file, LineBuffer& line_buffer, Integer threshold,
                  ComplexityProfile& profile, ScanPosition& position,
                  ScanObserver* observer = nullptr, LineReading reading = LineReading::in_place);

/// The scan above, for callers that need no position.
void filter_table(LineSource& in_file, Output& out_file, LineBuffer& line_buffer, Integer threshold,
                  ComplexityProfile& profile);

}  // namespace vorndal
