/*
 * Turns the results of a run into warning text, a gate line and an exit status.
 * `WarningLines::row` handles rows one at a time, filtering them with `gate_counts` and holding
 * the text of `warning_line`, while `verdict` works afterwards from the totals in `RunOutcome`.
 * The two share no state, so `gate_counts` and the sum in `verdict` must keep to the same rule for
 * which rows count.
 */
#include "command_line/verdict.h"

#include "command_line/command_failures.h"
#include "run/exit_status.h"
#include "text/terminal_quoting.h"

namespace vorndal {

namespace {

// "1 routine", "4 routines".
std::string routines(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " routine" : " routines");
}

}  // namespace

bool gate_counts(const std::optional<RowComparison>& comparison) {
  return !comparison || counts_against_baseline(comparison->change);
}

std::string warning_line(std::string_view table_file, const WarnedRow& row, Integer threshold) {
  std::string line = place_prefix({.file = std::string(table_file), .line = row.line});
  line += "warning: ";
  line += terminal_bare(row.routine);
  if (row.source_file) {
    line += " (";
    line += terminal_bare(*row.source_file);
    line += ')';
  }
  line += " has complexity " + std::to_string(row.complexity) + ", threshold " +
          std::to_string(threshold);
  if (row.comparison) {
    const std::optional<Integer> before = row.comparison->baseline_complexity;
    // The test is whether a baseline value is present, not its size, so a baseline of 0 still
    // prints ", baseline 0".
    line += before ? ", baseline " + std::to_string(*before) : ", new against the baseline";
  }
  line += '\n';
  return line;
}

std::string text_after_warning(std::string_view table_file, std::uint64_t line) {
  return "vorndal-filter: " + place_prefix({.file = std::string(table_file), .line = line}) +
         "warning: text after the TOTALS line is not read\n";
}

std::string language_warning(std::string_view baseline, SourceLanguage baseline_language,
                             SourceLanguage language) {
  // The empty result lets `verdict` append it without a check of its own.
  if (baseline_language == language) return {};
  std::string line = "vorndal-filter: warning: ";
  line += baseline;
  line += " was made for ";
  line += language_name(baseline_language);
  line += ", this run is for ";
  line += language_name(language);
  line += '\n';
  return line;
}

std::string gate_line(std::uint64_t counted, Integer threshold,
                      const std::optional<ComparisonCounts>& against) {
  std::string line = routines(counted) + " at or above " + std::to_string(threshold);
  if (against) {
    line += " new or worse than the baseline: " + std::to_string(against->new_routines) + " new, " +
            std::to_string(against->worse) + " worse";
  }
  return line;
}

Verdict verdict(const RunOutcome& outcome) {
  Verdict result{.status = exit_complete};
  if (outcome.text_after)
    result.told += text_after_warning(outcome.table_file, *outcome.text_after);
  if (outcome.baseline_language) {
    result.told += language_warning(outcome.baseline, *outcome.baseline_language, outcome.language);
  }
  // With 7 rows at or above the threshold, 1 of them new and 2 worse, this is 3 against a baseline
  // and 7 without one.
  const std::uint64_t counted = outcome.against
                                    ? outcome.against->new_routines + outcome.against->worse
                                    : outcome.at_or_above;
  // Without the flag the status stays `exit_complete`, however many rows were counted.
  if (outcome.fail_at_threshold && counted > 0) {
    result.told +=
        "vorndal-filter: " + gate_line(counted, outcome.threshold, outcome.against) + "\n";
    result.status = exit_at_threshold;
  }
  return result;
}

void WarningLines::row(const FoundRow& row) {
  const RowComparison* const comparison = row.comparison();
  // A null pointer becomes an empty optional, which `gate_counts` takes as a row to count.
  const std::optional<RowComparison> compared =
      comparison ? std::optional(*comparison) : std::nullopt;
  if (!gate_counts(compared)) return;
  // Owns the joined name, because `WarnedRow` only views it; it must live until `warning_line` has
  // returned its own string.
  std::optional<std::string> source_file;
  if (const std::optional<SourceFileName>& file = row.source_file()) {
    source_file = file->file;
    // "parser" with "c" gives "parser.c"; an empty extension adds no trailing dot.
    if (!file->ext.empty()) *source_file += "." + file->ext;
  }
  held_.append(warning_line(
      table_file_,
      {.line = row.line(),
       .routine = row.routine(),
       .source_file = source_file ? std::optional<std::string_view>(*source_file) : std::nullopt,
       .complexity = row.complexity(),
       .comparison = compared},
      threshold_));
}

}  // namespace vorndal
