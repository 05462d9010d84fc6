#include "support/table_findings.h"

#include <optional>
#include <stdexcept>

#include "support/scan_record.h"

namespace vorndal {

TableFindings table_findings(std::string_view table, Integer threshold) {
  const ScanRecord scan = record_scan(table, threshold, {});
  if (!scan.failure.empty()) throw std::runtime_error("table scan failed: " + scan.failure);
  TableFindings findings{.profile = scan.profile, .rows = {}};
  std::optional<SourceFileName> latest;
  for (const ScanRecord::Seen& seen : scan.seen) {
    switch (seen.kind) {
      case ScanRecord::Seen::Kind::source_file:
        latest = source_file_name(seen.text);
        break;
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

}  // namespace vorndal
