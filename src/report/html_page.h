#pragma once
// The HTML page: the run's findings as one self-contained HTML5 file to look at in a browser. The
// head with the run's figures, the complexity profile as a bar chart, the routines at or above the
// threshold from the most complex down, the source files by how many such routines they hold and,
// with a baseline, how each routine compares with it and which of the baseline's are gone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "report/findings_sink.h"
#include "report/routine_record.h"
#include "report/source_language.h"
#include "text/integer_text.h"
#include "text/output.h"

namespace vorndal {

/// At most this many rows stand in each of the page's long lists (the routines, the files, the gone
/// routines); a line under a list that was cut says how many more there are. The head, the chart
/// and each file's figures count all.
inline constexpr std::size_t page_list_rows = 5000;

/// What a comparison with a baseline adds to the page.
struct PageComparison {
  std::string_view baseline_file{};  // the baseline's name as given
  /// One per routine of `PageData::routines`, in the same order.
  std::span<const RowComparison> rows{};
  ComparisonCounts counts{};
  std::span<const GoneRow> gone{};  // in the baseline's order
};

/// Everything the page shows. It refers to the caller's text and records, which must outlive the
/// writing of the page.
struct PageData {
  std::string_view table_name{};  // as given
  Integer threshold = 0;
  SourceLanguage language = SourceLanguage::c;
  std::uint64_t routine_count = 0;  // routines counted in the profile
  /// Routines per range: index 0 is 1..5, then 6..10 up to 46..50, 51..100 and 101 and more.
  std::array<std::uint64_t, 12> ranges{};
  std::uint64_t at_or_above = 0;              // routine rows at or above the threshold
  std::span<const RoutineRecord> routines{};  // the rows at or above the threshold, in table order
  std::span<const SourceFileRecord> files{};  // every source file of the table, in table order
  std::optional<PageComparison> comparison{};
};

/// Writes the whole page to `out`, LF line ends, with `put` alone: the head (table name,
/// threshold, language, routine count, number at or above and, with a comparison, its counts); the
/// profile as an inline SVG bar chart whose bars from the threshold's range up (all twelve for a
/// threshold of 0) are told apart by colour and by a marker; the routines at or above the
/// threshold, highest complexity first and equal ones in table order, with their other columns and,
/// with a comparison, the change; the source files by their count at or above the threshold,
/// highest first and equal ones in table order; with a comparison, the gone routines, highest
/// complexity first. Each list holds at most `page_list_rows` rows, the first ones of its order.
/// Every name is escaped and taken as UTF-8 when it is well-formed UTF-8 as a whole and as Latin-1
/// otherwise. The page needs nothing from elsewhere and works without its script, which only lets
/// a click on a column's heading sort its table by it. Throws std::invalid_argument when a
/// comparison's `rows` do not match `routines` one for one, before anything is written; otherwise
/// throws what `out` throws.
void write_html_page(Output& out, const PageData& page);

/// The page as one of the run's outputs: a findings sink, told the source files too, that writes
/// `write_html_page` of what it is told to `out` when it is finished.
std::unique_ptr<FindingsSink> page_sink(Output& out);

}  // namespace vorndal
