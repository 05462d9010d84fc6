#pragma once
// The table scan: walks the VORNDAL table once, copies its source-file lines and the routine rows
// at or above the threshold into the report, and counts every routine row into the profile.

#include "filter/profile.h"
#include "text/integer_text.h"
#include "text/io.h"
#include "text/line_source.h"

namespace vorndal {

/// Reads `in_file` line by line through `line_buffer` until the stop line "  TOTALS" or the end of
/// the table. Each line is classified by fixed positions (a position past the line's end reads as
/// a space):
/// - "FILE NAME" at position 1: a column heading, dropped;
/// - any other character but a space at position 1: a source-file line, written as read;
/// - a space at positions 1 and 3: empty or indented text, dropped;
/// - "  global/file " at positions 1..14: a file-level row, dropped and not counted;
/// - a decimal digit at position 19: a routine row; its complexity is positions 17..19. It is
///   written as exactly positions 1..75 when the complexity is at or above `threshold`, and counted
///   in `profile` in any case;
/// - anything else: dropped.
/// The last line of a table without a stop line is treated like every other line, whatever empty
/// lines follow it. Throws BadNumber for a complexity field that is no number, CounterOverflow,
/// and what reading and writing throw; the report keeps what was written before.
void filter_table(LineSource& in_file, Output& out_file, LineBuffer& line_buffer, Integer threshold,
                  ComplexityProfile& profile);

}  // namespace vorndal
