#pragma once
// Pages made from data given by hand, for the page's tests: the example table's page, a page of
// names that look like markup, and a page of a large table. Each is written by the page's findings
// sink, told the rows, files and gone rows given here and the run's facts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "report/html_page.h"
#include "report/routine_record.h"
#include "report/run_facts.h"
#include "text/output.h"

namespace vorndal {

/// What the page is told of a run, owned.
struct SamplePage {
  std::string table_name{};
  Integer threshold = 0;
  SourceLanguage language = SourceLanguage::c;
  std::uint64_t routine_count = 0;
  std::array<std::uint64_t, 12> ranges{};
  std::uint64_t at_or_above = 0;
  std::vector<RoutineRecord> routines{};
  std::vector<SourceFileRecord> files{};
  bool compared = false;
  std::string baseline_file{};
  /// What the comparison says of each routine, in the same order; a routine past its end is told
  /// without one.
  std::vector<RowComparison> rows{};
  ComparisonCounts counts{};
  std::vector<GoneRow> gone{};

  /// The run's facts, referring to this page's names: valid while the page lives unchanged.
  RunFacts facts() const;
};

/// The example table tests/fixtures/EXAMPLE.TBL at threshold 10, language C: six routines counted,
/// four at or above (14, 57, 123 and 10 in table order) in two files.
SamplePage example_page();

/// A table named `a&b<c>.tbl` whose names look like markup (`<b>bold</b>`, `</script>`, a file
/// `<img src=x>`, quotes) or are Latin-1 and UTF-8 text, compared with a baseline
/// `base<1>.json` whose gone routine is named `<i>gone</i>`.
SamplePage escaping_page();

/// A table of `routine_count` routines at threshold 0, five to a file, every field at its widest,
/// each routine the same as in a baseline that also holds as many gone routines.
SamplePage large_page(std::size_t routine_count);

/// The name routines_page gives the routine on line `line`: "r" and the line.
std::string routine_name(std::size_t line);

/// A page of one file "f.c" at threshold 0 whose routines have the given complexities, in table
/// order from line 1, each at or above the threshold.
SamplePage routines_page(const std::vector<Integer>& complexities);

/// The same compared with a baseline "base.json", each routine with its change (the same
/// complexity in the baseline, but for the new ones).
SamplePage compared_page(const std::vector<std::pair<Integer, Change>>& routines);

/// The table row a routine's record is read from: its name at positions 3..16, `columns[0]` at
/// 17..19 and the other columns in their fields, right-aligned, blanks for a column that is none.
std::string row_text(const RoutineRecord& routine);

/// Tells the page's sink, writing to `out`, every routine of `page` (its row made by `row_text`,
/// with its comparison when `compared`), then every file and every gone row, in their order, then
/// finishes it with `page.facts()`. Throws what the sink throws.
void tell_page(Output& out, const SamplePage& page);

/// The page written whole, as text.
std::string page_text(const SamplePage& page);

}  // namespace vorndal
