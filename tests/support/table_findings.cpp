/*
 * Gives tests the structured findings of a table in two ways. `table_findings` replays the events
 * of a recorded scan and gathers the reported rows, while `table_summary` connects a scan straight
 * to a summary writer and any further sinks and returns the JSON text. The second depends on its
 * order: the scan, the gone rows, the closing facts, then the flush.
 */
#include "support/table_findings.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "filter/table_filter.h"
#include "report/comparison.h"
#include "report/run_findings.h"
#include "report/summary_document.h"
#include "support/memory_stream.h"
#include "support/scan_record.h"
#include "text/line_source.h"
#include "text/output.h"

namespace vorndal {

TableFindings table_findings(std::string_view table, Integer threshold) {
  const ScanRecord scan = record_scan(table, threshold, {});
  if (!scan.failure.empty()) throw std::runtime_error("table scan failed: " + scan.failure);
  TableFindings findings{.profile = scan.profile, .rows = {}};
  std::optional<SourceFileName> latest;
  for (const ScanRecord::Seen& seen : scan.seen) {
    switch (seen.kind) {
      case ScanRecord::Seen::Kind::source_file:
        // Kept for the rows that follow; a row before the first source-file line gets an empty
        // `latest`.
        latest = source_file_name(seen.text);
        break;
      // A row can be told both here and as `counted`; taking it from this event alone keeps it
      // from appearing twice.
      case ScanRecord::Seen::Kind::at_or_above:
        findings.rows.push_back(
            routine_record(seen.line_number, seen.text, seen.complexity, latest));
        break;
      case ScanRecord::Seen::Kind::heading:
      case ScanRecord::Seen::Kind::counted:
      case ScanRecord::Seen::Kind::stop:
        break;
    }
  }
  return findings;
}

std::string table_summary(std::string_view table, Integer threshold, const Baseline* baseline,
                          std::span<FindingsSink* const> sinks) {
  MemoryStream stream(table);
  LineSource source(stream, 4096, Place{.role = "table", .file = "T.TBL"});
  StringSink text;
  Output out(text, 0);
  SummaryWriter summary(out, Place{.role = "summary", .file = "T.json"});
  std::vector<FindingsSink*> all{&summary};
  all.insert(all.end(), sinks.begin(), sinks.end());
  // Declared before the findings, which are given its address, so that it outlives them.
  std::optional<Comparison> comparison;
  if (baseline != nullptr) comparison.emplace(*baseline, threshold);
  RunFindings findings(all, {.below = true}, comparison ? &*comparison : nullptr);
  WideComplexityProfile profile;
  LineBuffer line_buffer = blank_line;
  filter_table(source, line_buffer, threshold, profile, findings);
  // Only after the whole table has been scanned is it known which baseline rows never came.
  findings.tell_gone();
  RunFacts facts{.tool_version = "1.0.0",
                 .table = "T.TBL",
                 .threshold = threshold,
                 .routines = profile.module_count,
                 .at_or_above = findings.at_or_above()};
  std::copy(profile.counters.begin(), profile.counters.end(), facts.range_counts.begin());
  if (comparison) {
    facts.comparison = ComparisonFacts{.baseline_file = baseline->file,
                                       .baseline_threshold = baseline->threshold,
                                       .counts = comparison->counts()};
  }
  for (FindingsSink* const sink : all) sink->finish(facts);
  // The writer is still alive here, so it must hand over what it holds before the text is
  // returned.
  out.flush();
  return text.text;
}

}  // namespace vorndal
