#pragma once
// Pages made from data given by hand, for the page's tests and the browser test's sample program:
// the example table's page, a page of names that look like markup, and a page of a large table.

#include <cstddef>
#include <string>
#include <vector>

#include "report/html_page.h"

namespace vorndal {

/// The records a page shows, owned, with the page data that refers to them.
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
  std::vector<RowComparison> rows{};
  ComparisonCounts counts{};
  std::vector<GoneRow> gone{};

  /// The page data, referring to this page's records: valid while the page lives unchanged.
  PageData data() const;
};

/// The example table tests/fixtures/EXAMPLE.TBL at threshold 10, language C: six routines counted,
/// four at or above (14, 57, 123 and 10 in table order) in two files.
SamplePage example_page();

/// A table named `a&b<c>.tbl` whose names look like markup (`<b>bold</b>`, `</script>`, a file
/// `<img src=x>`, quotes) or are Latin-1 and UTF-8 text, compared with a baseline
/// `base<1>.json` whose gone routine is named `<i>gone</i>`.
SamplePage escaping_page();

/// A table of `routine_count` routines at threshold 0, five to a file, every field at its widest,
/// each routine worse than in a baseline that also holds as many gone routines.
SamplePage large_page(std::size_t routine_count);

/// The page written whole, as text.
std::string page_text(const SamplePage& page);

}  // namespace vorndal
