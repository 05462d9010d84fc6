#pragma once
// The HTML page's list of routines at or above the threshold. Against a baseline it holds every
// new and worse routine, those the gate counts, so that the page hides none of them; the bound of
// a long list applies to the others. It also counts, per profile range, how many of the routines
// told are at or above the threshold, for the chart.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "filter/table_layout.h"
#include "report/best_rows.h"
#include "report/comparison.h"
#include "report/findings_sink.h"
#include "report/page_writer.h"
#include "report/row_text.h"
#include "text/integer_text.h"

namespace vorndal {

/// At most this many rows stand in each of the page's long lists (the routines that are neither
/// new nor worse, the files, the gone routines); a line under a list that was cut says how many
/// more there are. The head, the chart and each file's figures count all.
inline constexpr std::size_t page_list_rows = 5000;

/// At most this many new and worse routines stand in the routine list, besides its
/// `page_list_rows` others. Each is kept in about 150 bytes, so that their memory stays within
/// about 7.5 MB whatever the table.
inline constexpr std::size_t page_gated_rows = 50000;

/// The routine rows the page keeps, told one at a time in table order, and their count per range.
class PageRoutines {
 public:
  /// Counts `row` in its range and keeps it when it is among the rows the list shows: a new or
  /// worse row among the first `page_gated_rows` of its order, any other among the first
  /// `page_list_rows`. A row that cannot enter its list costs a comparison; a kept row's names and
  /// positions are copied, its columns read only when the list is written.
  void add(const FoundRow& row);

  /// How many of the rows told fall in each of the profile's twelve ranges (index 0: 1..5); a
  /// complexity of 0 or less counts in none.
  const std::array<std::uint64_t, 12>& per_range() const { return per_range_; }

  /// Writes the section of the routines: one table of the rows kept, highest complexity first and
  /// equal ones in table order, each row listed once, with its change when `compared`; under a
  /// list that was cut, a line that says how many rows it leaves out and, when `compared`, how many
  /// of each change. Throws what `page` throws.
  void write(PageWriter& page, bool compared) const;

 private:
  // A routine row the page keeps: what it was told, with the row's own positions, from which its
  // name and columns are read only when it is written.
  struct Kept {
    std::uint64_t line = 0;
    Integer complexity = 0;
    bool has_file = false;
    RowText<table_layout::file_name_field.width()> file;  // a source-file line's positions
    RowText<table_layout::extension_field.width()> ext;
    RowText<table_layout::routine_row_width> text;  // the row's positions that the report keeps
    std::optional<RowComparison> comparison;
  };
  using List = BestRows<Kept, Integer>;

  static void keep(Kept& kept, const FoundRow& row);
  // The line under a list that was cut; `shown_by_change` counts the rows written, by change.
  void write_more(PageWriter& page, bool compared,
                  const std::array<std::uint64_t, 4>& shown_by_change) const;

  List gated_{page_gated_rows};  // the new and the worse
  List others_{page_list_rows};  // every other row, all of them without a baseline
  std::array<std::uint64_t, 4> told_by_change_{};  // indexed by Change
  std::array<std::uint64_t, 12> per_range_{};
};

}  // namespace vorndal
