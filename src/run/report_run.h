#pragma once
// The one path both front ends take once they know what to do: the whole report, from its
// preamble through the filtered table to the complexity profile, and what else the run asked for.

#include <string_view>

#include "filter/profile.h"
#include "report/json_summary.h"
#include "report/text_report.h"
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

/// Scans `table` once and writes its report to `report`: preamble, heading block, the filtered
/// table, closing note and profile; tells `summary` too, when there is one, what the scan finds. A
/// run without a summary pays nothing for it. The state is the caller's and is left as the scan
/// left it, also after a failure. Throws what the scan and the writer throw.
void write_report(LineSource& table, Output& report, const ReportSettings& settings,
                  LineBuffer& line_buffer, ComplexityProfile& profile,
                  JsonSummary* summary = nullptr);

}  // namespace vorndal
