#include "run/report_run.h"

#include <algorithm>

#include "filter/table_filter.h"
#include "report/text_report.h"

namespace vorndal {

namespace {

// The text report with the table's checks told first, as one receiver: the lines the scan tells
// most reach the report as directly as in the dialogue's scan, rather than through a list of
// receivers, which costs the command line a few instructions a line.
class CheckedTextReport final : public TextReport {
 public:
  CheckedTextReport(const TextReport& text, TableChecks& checks)
      : TextReport(text), checks_(checks) {}

  void heading_line(std::uint64_t line_number) { checks_.heading_line(line_number); }
  void source_file(std::uint64_t line_number, std::string_view text) {
    checks_.source_file(line_number, text);
    TextReport::source_file(line_number, text);
  }
  void stop_line(std::uint64_t line_number) { checks_.stop_line(line_number); }
  template <class Profile>
  void table_end(const Profile& profile) {
    checks_.table_end(profile);
    TextReport::table_end(profile);
  }

 private:
  TableChecks& checks_;
};

}  // namespace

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
    CheckedTextReport outputs(text, checks);
    filter_table(table, line_buffer, settings.threshold, profile, outputs);
  } else {
    ScanReceivers<TableChecks, TextReport, RunFindings> outputs(checks, text, *findings);
    filter_table(table, line_buffer, settings.threshold, profile, outputs);
  }
}

RunFacts run_facts(const ReportSettings& settings, std::string_view tool_version,
                   const WideComplexityProfile& profile, const RunFindings& findings,
                   const Comparison* comparison) {
  RunFacts facts{.tool_version = tool_version,
                 .table = settings.title_name,
                 .threshold = settings.threshold,
                 .language = settings.language,
                 .routines = profile.module_count,
                 .at_or_above = findings.at_or_above()};
  std::copy(profile.counters.begin(), profile.counters.end(), facts.range_counts.begin());
  if (comparison != nullptr) {
    facts.comparison = ComparisonFacts{.baseline_file = comparison->baseline().file,
                                       .baseline_threshold = comparison->baseline().threshold,
                                       .counts = comparison->counts()};
  }
  return facts;
}

}  // namespace vorndal
