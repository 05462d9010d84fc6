#include "run/report_run.h"

#include "filter/table_filter.h"

namespace vorndal {

void write_report(LineSource& table, Output& report, const ReportSettings& settings,
                  LineBuffer& line_buffer, ComplexityProfile& profile, JsonSummary* summary) {
  TextReport text(report, settings.language, settings.threshold, settings.title_name);
  // One scan per set of outputs, each made for its receivers.
  if (summary == nullptr) {
    filter_table(table, line_buffer, settings.threshold, profile, text);
  } else {
    ScanReceivers<TextReport, JsonSummary> outputs(text, *summary);
    filter_table(table, line_buffer, settings.threshold, profile, outputs);
  }
}

}  // namespace vorndal
