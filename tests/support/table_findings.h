#pragma once
// A table's routine rows at or above a threshold as the structured outputs see them, gathered
// from a scan the way a run gathers them: each row under the latest source-file line before it.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "filter/profile.h"
#include "report/baseline.h"
#include "report/findings_sink.h"
#include "report/routine_record.h"
#include "text/integer_text.h"

namespace vorndal {

struct TableFindings {
  ComplexityProfile profile;
  std::vector<RoutineRecord> rows;
};

/// Scans `table` with `threshold` and records each routine row it reports. The table must scan
/// without a failure.
TableFindings table_findings(std::string_view table, Integer threshold);

/// The summary a run writes of `table` at `threshold`, compared with `baseline` when one is given:
/// the scan told to the run's findings with a summary writer among their sinks, as the command
/// line does (`sinks` are told as well). The table must scan without a failure.
std::string table_summary(std::string_view table, Integer threshold,
                          const Baseline* baseline = nullptr,
                          std::span<FindingsSink* const> sinks = {});

}  // namespace vorndal
