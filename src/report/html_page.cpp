/*
 * Gathers a run's findings as they are told and writes them as one HTML page at the end. The
 * events only fill lists and counters: a source file or gone row is copied when its list gives it
 * a slot, and routine rows go to `PageRoutines`. `finish` then checks that a compared run told no
 * row without its comparison, and passes one writer through the sections in page order. The head
 * leaves `main` open and `finish` closes it, so the sections must be written in between.
 */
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
#include "report/page_routines.h"
#include "report/page_writer.h"
#include "report/routine_record.h"
#include "report/run_facts.h"
#include "text/integer_text.h"
#include "text/interrupts.h"

namespace vorndal {

namespace {

using FileList = BestRows<SourceFileRecord, std::uint64_t>;
using GoneList = BestRows<GoneRow, Integer>;

// How often the gone rows, told with nothing read or written between them, let an interrupt in.
constexpr std::uint64_t gone_rows_per_interrupt_check = 4096;

// Every figure here comes from `facts`, so the head does not depend on which rows the lists kept.
void write_head(PageWriter& page, const RunFacts& facts) {
  page.put(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n"
      // Nothing may be fetched from anywhere: the page is complete as it is.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n<title>Complexity of ");
  // A title holds text alone and a tag inside it would show as written, so the name goes through
  // `put_plain_text` here and through `put_text` in the heading.
  page.put_plain_text(facts.table);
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
    // The ids and labels are literals, so they go out through `put` as they stand; only the counts
    // vary with the run.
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
  // Depends on the same condition as the call of `write_gone` in `finish`; without a comparison
  // the link would have no target.
  if (facts.comparison) page.put("<a href=\"#gone\">Gone</a>");
  page.put("</nav>\n</header>\n<main>\n");
}

// `at_or_above` is the sum of every file's count, those left out of the list too.
void write_files(PageWriter& page, const FileList& files, std::uint64_t at_or_above) {
  page.put("<section id=\"files\">\n<h2>By file</h2>\n");
  // `offered` counts the files told, not those kept, so zero means that no source file was told at
  // all.
  if (files.offered() == 0) {
    page.put("<p class=\"empty\">The table has no source-file line.</p>\n</section>\n");
    return;
  }
  // The column marked as descending must be the one the list ranks by, the count at or above the
  // threshold, since the rows are written in that order.
  page.put(
      "<div class=\"wide\">\n<table class=\"sortable\" id=\"file-table\">\n<thead><tr>"
      "<th>File</th><th class=\"number\">Routines</th>"
      "<th class=\"number\" aria-sort=\"descending\">At or above</th>"
      "<th class=\"number\">Highest</th><th class=\"number\">Line</th></tr></thead>\n<tbody>\n");
  // Summed over the rows written, so that what `at_or_above` has beyond it belongs to the files
  // left out.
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
    // A file may have no highest complexity; the blank cell keeps its line number under the right
    // heading.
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
    // Say 1,250 files were offered and 1,000 kept: the rest is 250. With 5,000 routines at or
    // above the threshold in all and 4,980 in the rows shown, the line reports 20 among them.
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

// The complexity and line shown are the baseline's, since this run has no such routine.
void write_gone(PageWriter& page, const GoneList& gone) {
  page.put("<section id=\"gone\">\n<h2>Gone routines</h2>\n");
  // The section is written even when nothing is gone, so that the head's link to it still leads
  // somewhere.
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
    // A row without a file passes none, while a missing extension becomes empty text. The call
    // leaves the table row open: the line cell and the closing tag are added below.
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

// Holds `out` by reference, so `out` must outlive the sink; nothing is written to it before
// `finish`.
class PageSink final : public FindingsSink {
 public:
  explicit PageSink(Output& out) : out_(out) {}

  void row(const FoundRow& row) override {
    // Whether the run has a comparison is known only from the facts, which are told last, so such
    // rows are counted here and judged in `finish`.
    if (row.comparison() == nullptr) ++rows_without_comparison_;
    routines_.add(row);
  }

  void source_file(const SourceFileRecord& file) override {
    // Added before the file is offered, so that a file the list turns away is still in the total.
    files_at_or_above_ += file.at_or_above;
    if (SourceFileRecord* const kept = files_.offer(file.at_or_above)) *kept = file;
  }

  void gone(const GoneRow& row) override {
    if (GoneRow* const kept = gone_.offer(row.complexity)) *kept = row;
    // Counts the rows offered, kept or not: the check comes at the 4,096th gone row, the 8,192nd
    // and so on.
    if (gone_.offered() % gone_rows_per_interrupt_check == 0) check_interrupt();
  }

  void finish(const RunFacts& facts) override {
    const bool compared = facts.comparison.has_value();
    // Stands before the writer is made, so that a refusal leaves `out` untouched. Without a
    // comparison in the facts the count is not used.
    if (compared && rows_without_comparison_ != 0) {
      throw std::invalid_argument("a routine row was told without its comparison");
    }
    PageWriter page(out_);
    write_head(page, facts);
    write_profile_chart(page, facts, routines_.per_range());
    routines_.write(page, compared);
    write_files(page, files_, files_at_or_above_);
    if (compared) write_gone(page, gone_);
    page.put("</main>\n");
    // Placed after the tables, so that they are already in the document when the script runs.
    page.put(sort_script());
    page.put("</body>\n</html>\n");
  }

 private:
  Output& out_;
  PageRoutines routines_;
  FileList files_{page_list_rows};
  GoneList gone_{page_list_rows};
  // Can be less than the facts' count: routines before the first source-file line belong to no
  // file, and `write_files` needs a total over files alone.
  std::uint64_t files_at_or_above_ = 0;
  std::uint64_t rows_without_comparison_ = 0;
};

}  // namespace

std::unique_ptr<FindingsSink> page_sink(Output& out) {
  return std::make_unique<PageSink>(out);
}

}  // namespace vorndal
