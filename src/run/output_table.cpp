/*
 * Keeps one constant row for each output a run can write and hands the rows out as a span over
 * static storage, so the span stays valid for the whole run and its receiver frees nothing. A row
 * with no make_sink, as the report's, leaves that pointer null.
 */
#include "run/output_table.h"

#include <array>

#include "report/html_page.h"
#include "report/markdown_summary.h"
#include "report/summary_document.h"

namespace vorndal {

namespace {

// summary_sink fits the make_sink pointer as it stands. page_sink and markdown_sink are called
// with the output alone, so captureless lambdas, which convert to plain function pointers, drop
// the place.
constexpr std::array<OutputKind, 4> kinds = {{
    {.role = "report",
     .option = "output",
     .short_option = 'o',
     .help = "the report file (- or none: standard output); a file is\n"
             "replaced only once the report is complete"},
    {.role = "summary",
     .option = "json",
     .help = "also write a JSON summary of the report to FILE (- for\n"
             "standard output, unless the report goes there)",
     .needs_below = true,
     .make_sink = summary_sink},
    {.role = "page",
     .option = "html",
     .help = "also write an HTML page of the report, with the profile\n"
             "as a chart, to FILE (- for standard output, unless\n"
             "another output goes there)",
     .needs_files = true,
     .make_sink = [](Output& out, const Place& /*place*/) { return page_sink(out); }},
    {.role = "Markdown summary",
     .option = "markdown",
     .help = "also write a Markdown summary of the report, for a\n"
             "pull request or a CI job, to FILE (- for standard\n"
             "output, unless another output goes there)",
     .make_sink = [](Output& out, const Place& /*place*/) { return markdown_sink(out); }},
}};

}  // namespace

std::span<const OutputKind> output_kinds() {
  return kinds;
}

}  // namespace vorndal
