#include "run/report_run.h"

namespace vorndal {

void write_report(LineSource& table, Output& report, const ReportSettings& settings,
                  LineBuffer& line_buffer, ComplexityProfile& profile, ScanPosition& position,
                  ScanObserver* observer) {
  write_preamble(report, settings.language, settings.threshold);
  write_table_heading(report, settings.language, settings.title_name);
  filter_table(table, report, line_buffer, settings.threshold, profile, position, observer);
  write_closing_note(report);
  write_profile(report, profile);
}

}  // namespace vorndal
