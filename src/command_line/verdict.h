#pragma once
// The command line's verdict on a complete run, told once every output is in place: the warnings
// of -w (one line for each routine row the gate counts, in the form compilers use, so that editors
// and CI annotators can jump to it), the warning of text after the stop line, the warning of a
// baseline made for the other language, the gate's line when it trips, and the exit status. Each
// piece is a function of plain values; the warnings' sink gathers its lines through `HeldText`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "command_line/held_text.h"
#include "report/findings_sink.h"
#include "report/routine_record.h"
#include "report/source_language.h"
#include "text/integer_text.h"

namespace vorndal {

/// A routine row as its warning tells it.
struct WarnedRow {
  std::uint64_t line = 0;    // the table line it stands on
  std::string_view routine;  // its name
  /// The source file it is under, "parser.c"; none when no source-file line came before it.
  std::optional<std::string_view> source_file = {};
  Integer complexity = 0;
  /// What a comparison says of it; none without a baseline.
  std::optional<RowComparison> comparison = {};
};

/// True when the gate counts a row of which the comparison says `comparison` (none without a
/// baseline): every row without one; against one, the new and the worse.
bool gate_counts(const std::optional<RowComparison>& comparison);

/// The warning line of `row` of the table `table_file` (as diagnostics name it), ending in LF:
/// "t.tbl:6: warning: parse_expr (parser.c) has complexity 14, threshold 10", and against a
/// baseline what the row had there (", baseline 12") or that it is new (", new against the
/// baseline"). A name that holds what a terminal would obey (the table's, the routine's, the
/// source file's) is quoted (terminal_quoting.h): "t.tbl:6: warning: 'a'$'\033''b' has ...".
std::string warning_line(std::string_view table_file, const WarnedRow& row, Integer threshold);

/// The warning that the table holds text after its stop line, at line `line`:
/// "vorndal-filter: t.tbl:9: warning: text after the TOTALS line is not read\n".
std::string text_after_warning(std::string_view table_file, std::uint64_t line);

/// The warning that the baseline `baseline` (as diagnostics describe it: "baseline 'main.json'")
/// was made by a run for `baseline_language` and this run is for `language`, where they differ:
/// "vorndal-filter: warning: baseline 'main.json' was made for Ada, this run is for C\n"; empty
/// where they agree.
std::string language_warning(std::string_view baseline, SourceLanguage baseline_language,
                             SourceLanguage language);

/// The gate's line once it trips, without the tool's name or a line end: "4 routines at or
/// above 10" and, against a baseline (`against`), how many of them are new and how many worse.
std::string gate_line(std::uint64_t counted, Integer threshold,
                      const std::optional<ComparisonCounts>& against);

/// What a complete run found, as its verdict needs it.
struct RunOutcome {
  std::string_view table_file;  // as diagnostics name it
  Integer threshold = 0;
  bool fail_at_threshold = false;
  std::uint64_t at_or_above = 0;                 // routine rows at or above the threshold
  std::optional<ComparisonCounts> against = {};  // the comparison's counts, with a baseline
  std::optional<std::uint64_t> text_after = {};  // the line of text after the stop line
  SourceLanguage language = SourceLanguage::c;   // the run's
  std::string_view baseline = {};                // as diagnostics describe it, with a baseline
  std::optional<SourceLanguage> baseline_language = {};  // the baseline's, when it tells one
};

/// What the run tells after the warnings of -w, and its exit status.
struct Verdict {
  std::string told = {};  // whole lines for standard error; empty when there is nothing to tell
  int status = 0;
};

/// The verdict of `outcome`: the warning of text after the stop line, that of a baseline made for
/// the other language, then the gate's line when
/// it trips (--fail-at-threshold and a row counted: every row at or above, or against a baseline
/// the new and the worse), with exit_at_threshold; else exit_complete.
Verdict verdict(const RunOutcome& outcome);

/// The findings sink of -w: the warning line of each row the gate counts, held in `held` in table
/// order until the run is complete.
class WarningLines final : public FindingsSink {
 public:
  WarningLines(std::string table_file, Integer threshold, HeldText& held)
      : table_file_(std::move(table_file)), threshold_(threshold), held_(held) {}

  void row(const FoundRow& row) override;
  void finish(const RunFacts& /*facts*/) override {}

 private:
  std::string table_file_;
  Integer threshold_;
  HeldText& held_;
};

}  // namespace vorndal
