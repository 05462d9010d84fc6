#pragma once
// The HTML page's complexity profile: the run's twelve range counts as an inline SVG bar chart.

#include "report/page_writer.h"
#include "report/run_facts.h"

namespace vorndal {

/// Writes the profile's section: an SVG bar chart of `facts.range_counts`, one bar per range of
/// `profile_range_table` with its label below and its count above, and a title and description
/// that say in words what the bars show. The tallest bar is the range with the most routines; any
/// other bar's height is its share of that, rounded to the nearest unit, and a bar with routines
/// is never lower than a least visible height. The bars from the threshold's range up (all twelve
/// for a threshold of 0) are told apart by colour and by a marker above them; a dashed line begins
/// the threshold's range, named on the side of it where the chart has room. Throws what `page`
/// throws.
void write_profile_chart(PageWriter& page, const RunFacts& facts);

}  // namespace vorndal
