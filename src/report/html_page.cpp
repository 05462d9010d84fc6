#include "report/html_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "filter/table_layout.h"
#include "report/best_rows.h"
#include "report/page_chart.h"
#include "report/page_fixed_text.h"
#include "report/page_writer.h"
#include "report/routine_record.h"
#include "report/run_facts.h"
#include "text/integer_text.h"
#include "text/interrupts.h"

namespace vorndal {

namespace {

// The headings of the row's columns after the complexity, as the report's two heading lines name
// them where a word of the upper one stands above one of the lower; their positions are the
// table's.
struct ColumnHeading {
  std::string_view upper;
  std::string_view lower;
};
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

// Text of at most `capacity` bytes, held in place: a kept row's names and positions are copied
// into it without an allocation, and the slot of a row that leaves is simply overwritten.
template <std::size_t capacity>
struct HeldText {
  std::array<char, capacity> chars{};
  std::size_t size = 0;

  // Holds `text`, cut to `capacity` bytes.
  void assign(std::string_view text) {
    size = std::min(text.size(), capacity);
    // An empty view may point nowhere, which memcpy must not be given.
    if (size != 0) std::memcpy(chars.data(), text.data(), size);
  }
  std::string_view view() const { return {chars.data(), size}; }
};

// A routine row the page keeps: what it was told, with the row's own positions, from which its
// name and columns are read only when it is written.
struct KeptRoutine {
  std::uint64_t line = 0;
  Integer complexity = 0;
  bool has_file = false;
  HeldText<table_layout::file_name_field.width()> file;  // a source-file line's positions
  HeldText<table_layout::extension_field.width()> ext;
  HeldText<table_layout::routine_row_width> text;  // the row's positions that the report keeps
  std::optional<RowComparison> comparison;
};

using RoutineList = BestRows<KeptRoutine, Integer>;
using FileList = BestRows<SourceFileRecord, std::uint64_t>;
using GoneList = BestRows<GoneRow, Integer>;

// How often the gone rows, told with nothing read or written between them, let an interrupt in.
constexpr std::uint64_t gone_rows_per_interrupt_check = 4096;

void write_head(PageWriter& page, const RunFacts& facts) {
  page.put(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n"
      // Nothing may be fetched from anywhere: the page is complete as it is.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n<title>Complexity of ");
  page.put_text(facts.table);
  page.put(" at threshold ");
  page.put_number(facts.threshold);
  page.put("</title>\n");
  page.put(page_style());
  page.put("</head>\n<body>\n<header>\n<h1>Complexity of <span id=\"table-name\">");
  page.put_text(facts.table);
  page.put("</span></h1>\n<dl class=\"figures\" id=\"figures\">\n");
  page.put("<div><dt>Threshold</dt><dd id=\"threshold\">");
  page.put_number(facts.threshold);
  page.put("</dd></div>\n<div><dt>Language</dt><dd id=\"language\">");
  page.put(facts.language == SourceLanguage::ada ? "Ada" : "C");
  page.put("</dd></div>\n<div><dt>Routines</dt><dd id=\"routine-count\">");
  page.put_number(facts.routines);
  page.put("</dd></div>\n<div><dt>At or above the threshold</dt><dd id=\"at-or-above\">");
  page.put_number(facts.at_or_above);
  page.put("</dd></div>\n</dl>\n");
  if (facts.comparison) {
    const ComparisonFacts& comparison = *facts.comparison;
    page.put(
        "<dl class=\"figures\" id=\"comparison\">\n<div><dt>Baseline</dt><dd id=\"baseline\">");
    page.put_text(comparison.baseline_file);
    page.put("</dd></div>\n");
    struct ChangeCount {
      std::string_view id;
      std::string_view label;
      std::uint64_t count;
    };
    const ChangeCount classes[] = {
        {.id = "count-new", .label = "New", .count = comparison.counts.new_routines},
        {.id = "count-worse", .label = "Worse", .count = comparison.counts.worse},
        {.id = "count-same", .label = "Same", .count = comparison.counts.same},
        {.id = "count-better", .label = "Better", .count = comparison.counts.better},
        {.id = "count-gone", .label = "Gone", .count = comparison.counts.gone},
    };
    for (const auto& [id, label, count] : classes) {
      page.put("<div><dt>");
      page.put(label);
      page.put("</dt><dd id=\"");
      page.put(id);
      page.put("\">");
      page.put_number(count);
      page.put("</dd></div>\n");
    }
    page.put("</dl>\n");
  }
  page.put(
      "<nav><a href=\"#profile\">Profile</a><a href=\"#routines\">Routines</a>"
      "<a href=\"#files\">By file</a>");
  if (facts.comparison) page.put("<a href=\"#gone\">Gone</a>");
  page.put("</nav>\n</header>\n<main>\n");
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
  if (change.change != Change::new_routine && change.change != Change::same &&
      change.baseline_complexity) {
    page.put(" (was ");
    page.put_number(*change.baseline_complexity);
    page.put(")");
  }
  page.put("</td>");
}

void write_routines(PageWriter& page, const RoutineList& routines, bool compared) {
  page.put("<section id=\"routines\">\n<h2>Routines at or above the threshold</h2>\n");
  if (routines.offered() == 0) {
    page.put("<p class=\"empty\">No routine is at or above the threshold.</p>\n</section>\n");
    return;
  }
  page.put(
      "<div class=\"wide\">\n<table class=\"sortable\" id=\"routine-table\">\n<thead><tr>"
      "<th>File</th><th>Routine</th><th class=\"number\" aria-sort=\"descending\">Complexity</th>");
  if (compared) page.put("<th class=\"number\">Change</th>");
  for (std::size_t column = 1; column < column_count; ++column) {
    const ColumnHeading& heading = other_columns[column - 1];
    const table_layout::Field field = table_layout::column_fields[column];
    page.put("<th class=\"number\" title=\"positions ");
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
  page.put("<th class=\"number\">Line</th></tr></thead>\n<tbody>\n");
  for (const KeptRoutine* const row : routines.in_order()) {
    const std::string_view text = row->text.view();
    page.start_routine_row(row->line,
                           row->has_file ? std::optional(row->file.view()) : std::nullopt,
                           row->ext.view(), routine_name(text), row->complexity);
    if (compared) write_change_cell(page, *row->comparison);
    const RowColumns columns = row_columns(text);
    for (std::size_t column = 1; column < column_count; ++column) {
      if (columns[column]) {
        page.put_number_cell(*columns[column]);
      } else {
        page.put("<td class=\"number\"></td>");
      }
    }
    page.put_number_cell(row->line);
    page.put("</tr>\n");
  }
  page.put("</tbody>\n</table>\n</div>\n");
  if (routines.offered() > routines.kept()) {
    const std::uint64_t rest = routines.offered() - routines.kept();
    page.put("<p class=\"more\" id=\"routines-more\">");
    page.put_number(rest);
    page.put(plural(rest, " more routine at or above the threshold is",
                    " more routines at or above the threshold are"));
    page.put(" not shown: the list holds the ");
    page.put_number(page_list_rows);
    page.put(" with the highest complexity.</p>\n");
  }
  page.put("</section>\n");
}

// `at_or_above` is the sum of every file's count, those left out of the list too.
void write_files(PageWriter& page, const FileList& files, std::uint64_t at_or_above) {
  page.put("<section id=\"files\">\n<h2>By file</h2>\n");
  if (files.offered() == 0) {
    page.put("<p class=\"empty\">The table has no source-file line.</p>\n</section>\n");
    return;
  }
  page.put(
      "<div class=\"wide\">\n<table class=\"sortable\" id=\"file-table\">\n<thead><tr>"
      "<th>File</th><th class=\"number\">Routines</th>"
      "<th class=\"number\" aria-sort=\"descending\">At or above</th>"
      "<th class=\"number\">Highest</th><th class=\"number\">Line</th></tr></thead>\n<tbody>\n");
  std::uint64_t shown_at_or_above = 0;
  for (const SourceFileRecord* const file : files.in_order()) {
    shown_at_or_above += file->at_or_above;
    page.put("<tr data-line=\"");
    page.put_number(file->line);
    page.put("\">");
    page.put("<td>");
    page.put_file_name(file->file, file->ext);
    page.put("</td>");
    page.put_number_cell(file->routines);
    page.put_number_cell(file->at_or_above);
    if (file->highest) {
      page.put_number_cell(*file->highest);
    } else {
      page.put("<td class=\"number\"></td>");
    }
    page.put_number_cell(file->line);
    page.put("</tr>\n");
  }
  page.put("</tbody>\n</table>\n</div>\n");
  if (files.offered() > files.kept()) {
    // The files left out are those with the fewest routines at or above the threshold; the line
    // still counts theirs.
    const std::uint64_t left_out_at_or_above = at_or_above - shown_at_or_above;
    const std::uint64_t rest = files.offered() - files.kept();
    page.put("<p class=\"more\" id=\"files-more\">");
    page.put_number(rest);
    page.put(plural(rest, " more file is", " more files are"));
    page.put(" not shown, with ");
    page.put_number(left_out_at_or_above);
    page.put(plural(left_out_at_or_above, " routine", " routines"));
    page.put(" at or above the threshold among them: the list holds the ");
    page.put_number(page_list_rows);
    page.put(" with the most.</p>\n");
  }
  page.put("</section>\n");
}

void write_gone(PageWriter& page, const GoneList& gone) {
  page.put("<section id=\"gone\">\n<h2>Gone routines</h2>\n");
  if (gone.offered() == 0) {
    page.put(
        "<p class=\"empty\">Every routine of the baseline has its match in this table.</p>\n"
        "</section>\n");
    return;
  }
  page.put(
      "<div class=\"wide\">\n<table class=\"sortable\" id=\"gone-table\">\n<thead><tr>"
      "<th>File</th><th>Routine</th><th class=\"number\" aria-sort=\"descending\">Complexity</th>"
      "<th class=\"number\" title=\"its line in the baseline's table\">Line</th></tr></thead>\n"
      "<tbody>\n");
  for (const GoneRow* const row : gone.in_order()) {
    page.start_routine_row(
        row->line, row->file ? std::optional<std::string_view>(*row->file) : std::nullopt,
        row->ext ? std::string_view(*row->ext) : std::string_view(), row->routine, row->complexity);
    page.put_number_cell(row->line);
    page.put("</tr>\n");
  }
  page.put("</tbody>\n</table>\n</div>\n");
  if (gone.offered() > gone.kept()) {
    const std::uint64_t rest = gone.offered() - gone.kept();
    page.put("<p class=\"more\" id=\"gone-more\">");
    page.put_number(rest);
    page.put(plural(rest, " more gone routine is", " more gone routines are"));
    page.put(" not shown: the list holds the ");
    page.put_number(page_list_rows);
    page.put(" with the highest complexity in the baseline.</p>\n");
  }
  page.put("</section>\n");
}

class PageSink final : public FindingsSink {
 public:
  explicit PageSink(Output& out) : out_(out) {}

  void row(const FoundRow& row) override {
    if (row.comparison() == nullptr) ++rows_without_comparison_;
    if (KeptRoutine* const kept = routines_.offer(row.complexity())) keep(*kept, row);
  }

  void source_file(const SourceFileRecord& file) override {
    files_at_or_above_ += file.at_or_above;
    if (SourceFileRecord* const kept = files_.offer(file.at_or_above)) *kept = file;
  }

  void gone(const GoneRow& row) override {
    if (GoneRow* const kept = gone_.offer(row.complexity)) *kept = row;
    if (gone_.offered() % gone_rows_per_interrupt_check == 0) check_interrupt();
  }

  void finish(const RunFacts& facts) override {
    const bool compared = facts.comparison.has_value();
    if (compared && rows_without_comparison_ != 0) {
      throw std::invalid_argument("a routine row was told without its comparison");
    }
    PageWriter page(out_);
    write_head(page, facts);
    write_profile_chart(page, facts);
    write_routines(page, routines_, compared);
    write_files(page, files_, files_at_or_above_);
    if (compared) write_gone(page, gone_);
    page.put("</main>\n");
    page.put(sort_script());
    page.put("</body>\n</html>\n");
  }

 private:
  // Fills the slot of a row that enters the list; kept apart from `row`, which most rows leave at
  // once.
  [[gnu::noinline]] static void keep(KeptRoutine& kept, const FoundRow& row) {
    kept.line = row.line();
    kept.complexity = row.complexity();
    const std::optional<SourceFileName>& source = row.source_file();
    kept.has_file = source.has_value();
    kept.file.assign(source ? std::string_view(source->file) : std::string_view());
    kept.ext.assign(source ? std::string_view(source->ext) : std::string_view());
    kept.text.assign(row.text());
    kept.comparison = row.comparison() != nullptr ? std::optional(*row.comparison()) : std::nullopt;
  }

  Output& out_;
  RoutineList routines_{page_list_rows};
  FileList files_{page_list_rows};
  GoneList gone_{page_list_rows};
  std::uint64_t files_at_or_above_ = 0;
  std::uint64_t rows_without_comparison_ = 0;
};

}  // namespace

std::unique_ptr<FindingsSink> page_sink(Output& out) {
  return std::make_unique<PageSink>(out);
}

}  // namespace vorndal
