/*
 * Builds small and large sets of findings in memory and plays them through the page's findings
 * sink, as a run would. A `SamplePage` owns the data; `tell_page` turns each routine into a table
 * row with `row_text`, hands rows, files and gone rows to the sink, then finishes it with the
 * page's facts. `page_text` collects the result as a string. The figures in a page are set beside
 * its records and not checked against them, so a change to one has to be carried to the other by
 * hand.
 */
#include "html_page_samples.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "filter/profile.h"
#include "filter/table_layout.h"
#include "support/memory_stream.h"
#include "text/line_source.h"
#include "text/output.h"

namespace vorndal {

namespace {

using Columns = std::array<std::optional<std::int64_t>, column_count>;

// Wraps each value in an optional, so all the columns count as present. With fewer values than
// `column_count` the rest would be zeros, which `row_text` prints as 0 and not as blanks.
Columns columns(std::array<std::int64_t, column_count> values) {
  Columns all;
  for (std::size_t i = 0; i < column_count; ++i) all[i] = values[i];
  return all;
}

}  // namespace

RunFacts SamplePage::facts() const {
  RunFacts facts{
      .tool_version = "0.0.0",
      .table = table_name,
      .threshold = threshold,
      .language = language,
      .routines = routine_count,
      .range_counts = ranges,
      .at_or_above = at_or_above,
  };
  // `baseline_file` and `counts` reach the sink only when `compared` is set; filling them in alone
  // changes nothing.
  if (compared)
    facts.comparison = ComparisonFacts{.baseline_file = baseline_file, .counts = counts};
  return facts;
}

// Starts from a row of blanks and overwrites fields in place, so the row keeps its width. Field
// positions count from 1 and string offsets from 0. The name starts at offset `first - 1`; a
// number starts at `last` minus its length, which puts its final digit on `last`. For 14 in
// positions 17..19 that is offset 19 - 2 = 17, so the digits stand at positions 18 and 19.
std::string row_text(const RoutineRecord& routine) {
  std::string text(table_layout::routine_row_width, ' ');
  const std::size_t name_width = table_layout::routine_name_field.width();
  // A name that fills its field exactly is accepted; a longer one would run into the first column.
  if (routine.routine.size() > name_width) throw std::invalid_argument("name too long");
  text.replace(table_layout::routine_name_field.first - 1, routine.routine.size(), routine.routine);
  for (std::size_t column = 0; column < column_count; ++column) {
    if (!routine.columns[column]) continue;
    const table_layout::Field field = table_layout::column_fields[column];
    const std::string number = std::to_string(*routine.columns[column]);
    if (number.size() > field.width()) throw std::invalid_argument("number too wide");
    text.replace(field.last - number.size(), number.size(), number);
  }
  return text;
}

void tell_page(Output& out, const SamplePage& page) {
  const std::unique_ptr<FindingsSink> sink = page_sink(out);
  for (std::size_t i = 0; i < page.routines.size(); ++i) {
    const RoutineRecord& routine = page.routines[i];
    // The scan's rows leave `line_width` bytes readable from their start; so do these.
    std::string text = row_text(routine);
    // Taken before the padding, so the view handed to the sink ends with the row while the blanks
    // after it remain readable.
    const std::size_t size = text.size();
    text.resize(line_width, ' ');
    std::optional<SourceFileName> source;
    if (routine.file)
      source = SourceFileName{.file = *routine.file, .ext = routine.ext.value_or("")};
    // Null when the page has no comparison or `rows` is shorter than `routines`. The tests drop
    // the last row of a compared page to reach the second case and expect the sink to refuse it.
    const RowComparison* const comparison =
        page.compared && i < page.rows.size() ? &page.rows[i] : nullptr;
    sink->row(FoundRow(routine.line, std::string_view(text).substr(0, size), routine.complexity,
                       source, comparison));
  }
  for (const SourceFileRecord& file : page.files) sink->source_file(file);
  for (const GoneRow& row : page.gone) sink->gone(row);
  sink->finish(page.facts());
}

SamplePage example_page() {
  // The ranges add up to all six routines, though only the four at or above the threshold get a
  // record below. The routine of complexity 10 shows that the threshold itself is included.
  SamplePage page{
      .table_name = "EXAMPLE.TBL",
      .threshold = 10,
      .routine_count = 6,
      .ranges = {1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1},
      .at_or_above = 4,
  };
  page.routines = {
      {.line = 6,
       .file = "parser",
       .ext = "c",
       .routine = "parse_expr",
       .complexity = 14,
       .columns = columns({14, 18, 41, 58, 62, 9, 11, 82, 11, 13})},
      {.line = 8,
       .file = "parser",
       .ext = "c",
       .routine = "parse_stmt",
       .complexity = 57,
       .columns = columns({57, 71, 52, 79, 86, 10, 6, 102, 10, 6})},
      {.line = 10,
       .file = "lexer",
       .ext = "c",
       .routine = "next_token",
       .complexity = 123,
       .columns = columns({123, 140, 30, 44, 47, 5, 9, 61, 8, 15})},
      {.line = 12,
       .file = "lexer",
       .ext = "c",
       .routine = "read_ident",
       .complexity = 10,
       .columns = columns({10, 12, 15, 21, 24, 3, 5, 32, 9, 16})},
  };
  // These agree with the records above: 3 + 3 routines, 2 + 2 at or above, and the highest is the
  // larger of each file's two complexities, 57 of 14 and 57, 123 of 123 and 10.
  page.files = {
      {.line = 4, .file = "parser", .ext = "c", .routines = 3, .at_or_above = 2, .highest = 57},
      {.line = 9, .file = "lexer", .ext = "c", .routines = 3, .at_or_above = 2, .highest = 123},
  };
  return page;
}

SamplePage escaping_page() {
  SamplePage page{
      .table_name = "a&b<c>.tbl",
      .threshold = 10,
      .routine_count = 4,
      .ranges = {0, 0, 3, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      .at_or_above = 4,
      .compared = true,
      .baseline_file = "base<1>.json",
      .counts = {.new_routines = 1, .worse = 1, .same = 1, .better = 1, .gone = 1},
  };
  const std::string latin1 = "m\xFCller";  // "müller" in Latin-1
  // The literal is split because a hex escape takes all the hex digits that follow, and `e` is
  // one: joined, it would become part of the last escape.
  const std::string utf8 =
      "gr\xC3\xB6\xC3\x9F"
      "e";  // "größe" in UTF-8
  page.routines = {
      {.line = 5, .file = "<img src=x>", .ext = "c", .routine = "<b>bold</b>", .complexity = 12},
      {.line = 6, .file = "<img src=x>", .ext = "c", .routine = "</script>", .complexity = 30},
      {.line = 8, .file = latin1, .ext = "c", .routine = "\"it's\"", .complexity = 15},
      {.line = 10, .file = utf8, .ext = "c", .routine = "a&amp;b", .complexity = 11},
  };
  page.files = {
      {.line = 4,
       .file = "<img src=x>",
       .ext = "c",
       .routines = 2,
       .at_or_above = 2,
       .highest = 30},
      {.line = 7, .file = latin1, .ext = "c", .routines = 1, .at_or_above = 1, .highest = 15},
      {.line = 9, .file = utf8, .ext = "c", .routines = 1, .at_or_above = 1, .highest = 11},
  };
  // Matched to the routines by index, one of each change: new at 12, worse from 20 to 30, same at
  // 15, better from 40 to 11. Together with the one gone row they make up `counts`.
  page.rows = {
      {.change = Change::new_routine, .baseline_complexity = std::nullopt},
      {.change = Change::worse, .baseline_complexity = 20},
      {.change = Change::same, .baseline_complexity = 15},
      {.change = Change::better, .baseline_complexity = 40},
  };
  page.gone = {
      {.file = "<img src=x>", .ext = "c", .routine = "<i>gone</i>", .complexity = 22, .line = 7},
  };
  return page;
}

// Complexities start at 1, so at threshold 0 each routine is at or above it, and both totals are
// simply `routine_count`. Names have six digits, which makes them 14 characters, the full width of
// the name field; from index 1000000 on they would be 15 and `row_text` would throw.
SamplePage large_page(std::size_t routine_count) {
  SamplePage page{
      .table_name = "large.tbl",
      .threshold = 0,
      .routine_count = routine_count,
      .at_or_above = routine_count,
      .compared = true,
      .baseline_file = "large-baseline.json",
      .counts = {.same = routine_count, .gone = routine_count},
  };
  constexpr std::size_t routines_per_file = 5;
  char name[32];
  std::string file;
  std::uint64_t line = 1;
  for (std::size_t i = 0; i < routine_count; ++i) {
    if (i % routines_per_file == 0) {
      std::snprintf(name, sizeof name, "source_file_%09zu", i / routines_per_file);
      file = name;
      page.files.push_back({.line = ++line, .file = file, .ext = "ada", .highest = std::nullopt});
    }
    // Complexities spread over every range, 1..150.
    const auto complexity = static_cast<Integer>(1 + i * 7919 % 150);
    // 7919 shares no factor with 150, so each 150 consecutive routines take every complexity from
    // 1 to 150 once: 1, 120, 89 and so on. `profile_range` counts from 1, the array from 0.
    ++page.ranges[profile_range(complexity) - 1];
    SourceFileRecord& source = page.files.back();
    ++source.routines;
    ++source.at_or_above;
    // A file starts without a highest value, so its first routine is compared with itself and sets
    // it.
    source.highest = std::max(source.highest.value_or(complexity), complexity);
    std::snprintf(name, sizeof name, "routine_%06zu", i);
    page.routines.push_back({
        .line = ++line,
        .file = file,
        .ext = "ada",
        .routine = name,
        .complexity = complexity,
        .columns = columns(
            {complexity, 99999, 99999999, 99999, 9999999, 9999999, 9999999, 99999999, 999, 9999}),
    });
    page.rows.push_back({.change = Change::same, .baseline_complexity = complexity});
    // The longer `_old` name would not fit the name field, but gone rows go to the sink without
    // passing through `row_text`.
    page.gone.push_back({.file = file,
                         .ext = "ada",
                         .routine = std::string(name) + "_old",
                         .complexity = complexity,
                         .line = line});
  }
  return page;
}

std::string page_text(const SamplePage& page) {
  StringSink sink;
  {
    Output out(sink, 1 << 16);
    tell_page(out, page);
    // Flushed before the block ends, so that `sink.text` is complete when it is read below.
    out.flush();
  }
  return sink.text;
}

std::string routine_name(std::size_t line) {
  std::string name = std::to_string(line);
  name.insert(name.begin(), 'r');
  return name;
}

// Sets only `at_or_above` from the list; `routine_count` and the ranges stay zero, so a test that
// looks at those figures has to fill them in.
SamplePage routines_page(const std::vector<Integer>& complexities) {
  SamplePage page{.table_name = "t.tbl", .threshold = 0};
  page.files = {{.line = 0, .file = "f", .ext = "c", .highest = std::nullopt}};
  for (const Integer complexity : complexities) {
    page.routines.push_back({.line = page.routines.size() + 1,
                             .file = "f",
                             .ext = "c",
                             .routine = routine_name(page.routines.size() + 1),
                             .complexity = complexity});
  }
  page.at_or_above = page.routines.size();
  return page;
}

// The change is taken as given, not worked out from the numbers: a routine given as 12 and worse
// has 12 in the baseline too. `counts` stays zero.
SamplePage compared_page(const std::vector<std::pair<Integer, Change>>& routines) {
  std::vector<Integer> complexities;
  for (const auto& routine : routines) complexities.push_back(routine.first);
  SamplePage page = routines_page(complexities);
  page.compared = true;
  page.baseline_file = "base.json";
  for (const auto& [complexity, change] : routines) {
    page.rows.push_back({.change = change,
                         .baseline_complexity = change == Change::new_routine
                                                    ? std::nullopt
                                                    : std::optional<Integer>(complexity)});
  }
  return page;
}

}  // namespace vorndal
