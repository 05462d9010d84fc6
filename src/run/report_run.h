#pragma once
// The one path both front ends take once they know what to do: the whole report, from its
// preamble through the filtered table to the complexity profile.

#include <string_view>

#include "filter/profile.h"
#include "filter/table_filter.h"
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

/// Writes the report of `table` to `report`: preamble, heading block, the filtered table, closing
/// note and profile. The state is the caller's and is left as the scan left it, also after a
/// failure. Throws what the scan and the writer throw.
void write_report(LineSource& table, Output& report, const ReportSettings& settings,
                  LineBuffer& line_buffer, ComplexityProfile& profile, ScanPosition& position,
                  ScanObserver* observer = nullptr);

}  // namespace vorndal
