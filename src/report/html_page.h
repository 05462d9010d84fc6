#pragma once
// The HTML page: the run's findings as one self-contained HTML5 file to look at in a browser. The
// head with the run's figures, the complexity profile as a bar chart, the routines at or above the
// threshold from the most complex down, the source files by how many such routines they hold and,
// with a baseline, how each routine compares with it and which of the baseline's are gone. The
// page keeps only what it shows, so that its memory does not grow with the table.

#include <cstddef>
#include <memory>

#include "report/findings_sink.h"
#include "report/page_routines.h"  // the lists' bounds
#include "text/output.h"

namespace vorndal {

/// The page as one of the run's outputs: a findings sink, told the source files too, that writes
/// the whole page to `out` when it is finished, LF line ends, with `put` alone: the head (table
/// name, threshold, language, routine count, number at or above and, with a comparison, its
/// counts), all from the run's facts; the profile as a chart (`write_profile_chart`); the routines
/// at or above the threshold, highest complexity first and equal ones in the order told, with
/// their other columns and, with a comparison, the change (`PageRoutines`: against a baseline it
/// lists every new and worse routine, up to `page_gated_rows`, besides the others' bounded list);
/// the source files by their count at or
/// above the threshold, highest first and equal ones in the order told; with a comparison, the
/// gone routines, highest complexity first and equal ones in the order told. Each other list holds
/// the first `page_list_rows` rows of its order, chosen as they are told: a row that cannot enter
/// its list costs a comparison, and a routine's columns are read only for the rows the page shows.
/// Every name is escaped and taken as UTF-8 when it is well-formed UTF-8 as a whole and as Latin-1
/// otherwise; its control and bidirectional-control characters show as visible escapes. The page
/// needs nothing from elsewhere and works without its script, which only lets a click on a column's
/// heading sort its table by it.
///
/// `finish` throws std::invalid_argument, before anything is written, when the facts have a
/// comparison but a row was told without one; otherwise the events throw what `out` throws. While
/// told the gone rows, which come after the scan, it lets interrupts in now and then, since then
/// nothing is read or written (throws Interrupted).
std::unique_ptr<FindingsSink> page_sink(Output& out);

}  // namespace vorndal
