#pragma once
// The HTML page's complexity profile: the run's twelve range counts as an inline SVG bar chart,
// with the routines at or above the threshold told apart within them.

#include <array>
#include <cstdint>

#include "report/page_writer.h"
#include "report/run_facts.h"

namespace vorndal {

/// Writes the profile's section: an SVG bar chart of `facts.range_counts`, one bar per range of
/// `profile_range_table` with its label below and its count above, and a title and description
/// that say in words what the bars show; the SVG takes the page's width. The tallest bar is the
/// range with the most routines; any other bar's height is its share of that, rounded to the
/// nearest unit, and a bar with routines is never lower than a least visible height.
/// `at_or_above[i]` of range i's routines are at or above the threshold (at most its count): that
/// part of the bar, at its foot, is told apart by colour, by a marker above the bar and by its
/// title, "LOW..HIGH: N routines, K at or above T"; a bar with none of them is plain, its title
/// "LOW..HIGH: N routines". A dashed line stands where the threshold falls within its range (for
/// the open range 101.., as if it ended at 200), named on the side of it where the chart has room.
/// Throws what `page` throws.
void write_profile_chart(PageWriter& page, const RunFacts& facts,
                         const std::array<std::uint64_t, 12>& at_or_above);

}  // namespace vorndal
