#include "run/report_run.h"

#include "filter/table_filter.h"

namespace vorndal {

void write_report(LineSource& table, Output& report, const ReportSettings& settings,
                  LineBuffer& line_buffer, ComplexityProfile& profile) {
  TextReport text(report, settings.language, settings.threshold, settings.title_name);
  filter_table(table, line_buffer, settings.threshold, profile, text);
}

void write_report(LineSource& table, Output& report, const ReportSettings& settings,
                  LineBuffer& line_buffer, WideComplexityProfile& profile, TableChecks& checks,
                  RunFindings* findings) {
  TextReport text(report, settings.language, settings.threshold, settings.title_name);
  // One scan per set of outputs, each made for its receivers.
  if (findings == nullptr) {
    ScanReceivers<TableChecks, TextReport> outputs(checks, text);
    filter_table(table, line_buffer, settings.threshold, profile, outputs);
  } else {
    ScanReceivers<TableChecks, TextReport, RunFindings> outputs(checks, text, *findings);
    filter_table(table, line_buffer, settings.threshold, profile, outputs);
  }
}

}  // namespace vorndal
