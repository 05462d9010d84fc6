/*
 * Collects routine rows in two bounded lists as they are told, then writes them as one HTML table.
 * `add` counts a row by range and by change before offering it to a list, so the counts also cover
 * rows the lists turn away, and `keep` copies an accepted row into its slot. `write` merges the
 * two lists and tallies the changes it shows, which `write_more` subtracts from those told. Rows
 * must be added before `write` to appear, and `compared` may be true only when the kept rows carry
 * a comparison, which `write` reads unchecked.
 */
#include "report/page_routines.h"

#include <string_view>
#include <vector>

#include "filter/profile.h"
#include "report/routine_record.h"

namespace vorndal {

namespace {

// The headings of the row's columns after the complexity, as the report's two heading lines name
// them where a word of the upper one stands above one of the lower; their positions are the
// table's.
struct ColumnHeading {
  std::string_view upper;
  std::string_view lower;
};
// Column 0 is the complexity, which has its own heading, so column n is named by entry n - 1:
// column 3 takes entry 2, "STMT LOC".
constexpr std::array<ColumnHeading, column_count - 1> other_columns = {{
    {.upper = "", .lower = "CMP"},
    {.upper = "", .lower = "STMTS"},
    {.upper = "STMT", .lower = "LOC"},
    {.upper = "NCNB", .lower = "LOC"},
    {.upper = "BLK", .lower = "LOC"},
    {.upper = "TEXT", .lower = "CMTS"},
    {.upper = "TOTAL", .lower = "LINES"},
    {.upper = "BLK", .lower = "%"},
    {.upper = "CMT", .lower = "%"},
}};

// Each change as the page names it, indexed by Change.
constexpr std::array<std::string_view, 4> change_names = {"new", "worse", "same", "better"};

// The arrays indexed with this hold four entries and are read without a bounds check, so a further
// Change value needs all of them widened.
std::size_t index_of(Change change) {
  return static_cast<std::size_t>(change);
}

// A row without a comparison is not gated, so without a baseline every row goes to `others_`.
bool gated(const RowComparison* comparison) {
  return comparison != nullptr && counts_against_baseline(comparison->change);
}

void write_change_cell(PageWriter& page, const RowComparison& change) {
  // Sorted from the highest, a click puts the new first and the better last.
  switch (change.change) {
    case Change::new_routine:
      page.put("<td class=\"number change-new\" data-sort=\"3\">new");
      break;
    case Change::worse:
      page.put("<td class=\"number change-worse\" data-sort=\"2\">worse");
      break;
    case Change::same:
      page.put("<td class=\"number change-same\" data-sort=\"1\">same");
      break;
    case Change::better:
      page.put("<td class=\"number change-better\" data-sort=\"0\">better");
      break;
  }
  // A new routine has no earlier complexity to show, and for an unchanged one it would only repeat
  // the figure; a worse one reads "worse (was 12)".
  if (change.change != Change::new_routine && change.change != Change::same &&
      change.baseline_complexity) {
    page.put(" (was ");
    page.put_number(*change.baseline_complexity);
    page.put(")");
  }
  page.put("</td>");
}

// The class "compared" selects the style sheet's set of 14 column widths instead of 13, so it must
// go together with the Change heading and the Change cells.
void write_heading(PageWriter& page, bool compared) {
  page.put(compared
               ? "<div class=\"wide\">\n<table class=\"sortable compared\" id=\"routine-table\">"
               : "<div class=\"wide\">\n<table class=\"sortable\" id=\"routine-table\">");
  // The rows are written in this order already; marking it makes the first click on Complexity
  // turn to ascending.
  page.put(
      "\n<thead><tr>"
      "<th>File</th><th>Routine</th><th class=\"number\" aria-sort=\"descending\">Complexity</th>");
  if (compared) page.put("<th class=\"number\">Change</th>");
  for (std::size_t column = 1; column < column_count; ++column) {
    const ColumnHeading& heading = other_columns[column - 1];
    const table_layout::Field field = table_layout::column_fields[column];
    page.put("<th class=\"number other\" title=\"positions ");
    page.put_number(field.first);
    page.put("..");
    page.put_number(field.last);
    page.put("\">");
    if (!heading.upper.empty()) {
      page.put(heading.upper);
      page.put(" <br>");
    }
    page.put(heading.lower);
    page.put("</th>");
  }
  page.put("<th class=\"number other\">Line</th></tr></thead>\n<tbody>\n");
}

}  // namespace

void PageRoutines::add(const FoundRow& row) {
  // Ranges are numbered from 1, with 0 for none: a complexity of 3 gives range 1, counted at index
  // 0.
  const int range = profile_range(row.complexity());
  if (range != 0) ++per_range_[range - 1];
  const RowComparison* const comparison = row.comparison();
  if (comparison != nullptr) ++told_by_change_[index_of(comparison->change)];
  List& list = gated(comparison) ? gated_ : others_;
  if (Kept* const kept = list.offer(row.complexity())) keep(*kept, row);
}

// Fills the slot of a row that enters a list; kept apart from `add`, which most rows leave at
// once.
[[gnu::noinline]] void PageRoutines::keep(Kept& kept, const FoundRow& row) {
  // Every field is assigned, absent ones too, so nothing the slot held before can show up in this
  // row.
  kept.line = row.line();
  kept.complexity = row.complexity();
  const std::optional<SourceFileName>& source = row.source_file();
  // Kept apart from the name, since an empty `file` alone could not tell a missing source-file
  // line from an empty name.
  kept.has_file = source.has_value();
  kept.file.assign(source ? std::string_view(source->file) : std::string_view());
  kept.ext.assign(source ? std::string_view(source->ext) : std::string_view());
  kept.text.assign(row.text());
  kept.comparison = row.comparison() != nullptr ? std::optional(*row.comparison()) : std::nullopt;
}

void PageRoutines::write(PageWriter& page, bool compared) const {
  page.put("<section id=\"routines\">\n<h2>Routines at or above the threshold</h2>\n");
  // Counts the rows offered, not those kept.
  if (gated_.offered() + others_.offered() == 0) {
    page.put("<p class=\"empty\">No routine is at or above the threshold.</p>\n</section>\n");
    return;
  }
  write_heading(page, compared);
  // The two lists, each in its order, merged into one: highest complexity first, equal ones in
  // table order, which is that of their lines.
  const std::vector<const Kept*> gated = gated_.in_order();
  const std::vector<const Kept*> others = others_.in_order();
  auto next_gated = gated.begin();
  auto next_other = others.begin();
  std::array<std::uint64_t, 4> shown_by_change{};
  while (next_gated != gated.end() || next_other != others.end()) {
    const bool take_gated =
        next_other == others.end() ||
        (next_gated != gated.end() && ((*next_gated)->complexity > (*next_other)->complexity ||
                                       ((*next_gated)->complexity == (*next_other)->complexity &&
                                        (*next_gated)->line < (*next_other)->line)));
    const Kept& row = take_gated ? **next_gated++ : **next_other++;
    const std::string_view text = row.text.view();
    page.start_routine_row(row.line, row.has_file ? std::optional(row.file.view()) : std::nullopt,
                           row.ext.view(), routine_name(text), row.complexity);
    if (compared) {
      write_change_cell(page, *row.comparison);
      ++shown_by_change[index_of(row.comparison->change)];
    }
    // `text` views the kept slot, so the columns are parsed only for rows that are shown.
    const RowColumns columns = row_columns(text);
    for (std::size_t column = 1; column < column_count; ++column) {
      if (columns[column]) {
        page.put_number_cell(*columns[column]);
      } else {
        // An absent value still takes a cell, or the later ones would slide under the wrong
        // headings; the script sorts it lowest.
        page.put("<td class=\"number\"></td>");
      }
    }
    page.put_number_cell(row.line);
    page.put("</tr>\n");
  }
  page.put("</tbody>\n</table>\n</div>\n");
  write_more(page, compared, shown_by_change);
  page.put("</section>\n");
}

void PageRoutines::write_more(PageWriter& page, bool compared,
                              const std::array<std::uint64_t, 4>& shown_by_change) const {
  // With 60000 gated rows offered and 50000 kept, and 7000 others offered and 5000 kept, 12000 are
  // left out.
  const std::uint64_t rest = gated_.offered() - gated_.kept() + others_.offered() - others_.kept();
  if (rest == 0) return;
  page.put("<p class=\"more\" id=\"routines-more\">");
  page.put_number(rest);
  page.put(plural(rest, " more routine at or above the threshold is",
                  " more routines at or above the threshold are"));
  if (!compared) {
    page.put(" not shown: the list holds the ");
    page.put_number(page_list_rows);
    page.put(" with the highest complexity.</p>\n");
    return;
  }
  // How many of each change the lists leave out: those told less those shown.
  std::array<std::uint64_t, 4> left_out = told_by_change_;
  for (std::size_t change = 0; change < left_out.size(); ++change) {
    // Cannot wrap below zero, because each row shown was counted by `add` first.
    left_out[change] -= shown_by_change[change];
  }
  page.put(" not shown: ");
  for (std::size_t change = 0; change < change_names.size(); ++change) {
    // Joins the four as "6000 new, 4000 worse, 1500 same and 500 better"; zero counts are written
    // too.
    page.put(change == 0 ? "" : change + 1 == change_names.size() ? " and " : ", ");
    page.put_number(left_out[change]);
    page.put(" ");
    page.put(change_names[change]);
  }
  page.put(". The list holds every new and worse routine, up to ");
  page.put_number(page_gated_rows);
  page.put(", and the ");
  page.put_number(page_list_rows);
  page.put(" others with the highest complexity.</p>\n");
}

}  // namespace vorndal
