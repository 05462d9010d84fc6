#pragma once
// The one path both front ends take once they know what to do: the whole report, from its
// preamble through the filtered table to the complexity profile, and what else the run asked for.
// Each front end takes its own form of it, which fixes its profile's counters: 16 bits for the
// dialogue, 64 for the command line.

#include <string_view>

#include "filter/profile.h"
#include "filter/table_checks.h"
#include "report/comparison.h"
#include "report/run_facts.h"
#include "report/run_findings.h"
#include "report/source_language.h"
#include "text/integer_text.h"
#include "text/line_source.h"
#include "text/output.h"

namespace vorndal {

/// What a report is made from, however it was asked for.
struct ReportSettings {
  Integer threshold = 20;
  SourceLanguage language = SourceLanguage::c;
  std::string_view title_name;  // the table's name as the user gave it, for the title line
};

/// The dialogue's report: scans `table` once and writes its report to `report`: preamble, heading
/// block, the filtered table, closing note and profile, counted in `profile`'s 16-bit counters.
/// The state is the caller's and is left as the scan left it, also after a failure. Throws what
/// the scan and the writer throw.
void write_report(LineSource& table, Output& report, const ReportSettings& settings,
                  LineBuffer& line_buffer, ComplexityProfile& profile);

/// The command line's report: the same report, counted in `profile`'s 64-bit counters, with
/// `checks` told first what the scan finds (so that a table that is none fails before the report
/// is complete), then the report, then `findings`, when there are any to gather. A run that
/// gathers none pays nothing for them. Throws what the scan, the checks and the writer throw.
void write_report(LineSource& table, Output& report, const ReportSettings& settings,
                  LineBuffer& line_buffer, WideComplexityProfile& profile, TableChecks& checks,
                  RunFindings* findings);

/// The facts of a command-line run whose scan is complete, for its outputs: the settings, the
/// profile's counts, the rows at or above the threshold and, with `comparison` (finished), its
/// counts. Refers to `settings`' texts and to `comparison`'s baseline.
RunFacts run_facts(const ReportSettings& settings, std::string_view tool_version,
                   const WideComplexityProfile& profile, const RunFindings& findings,
                   const Comparison* comparison);

}  // namespace vorndal
