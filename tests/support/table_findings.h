#pragma once
// A table's routine rows at or above a threshold as the structured outputs see them, gathered
// from a scan the way a run gathers them: each row under the latest source-file line before it.

#include <string_view>
#include <vector>

#include "filter/profile.h"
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

}  // namespace vorndal
