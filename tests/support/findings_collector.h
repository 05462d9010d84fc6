#pragma once
// A findings sink that keeps everything it is told, for tests that look at what a run tells its
// structured outputs.

#include <optional>
#include <vector>

#include "report/findings_sink.h"

namespace vorndal {

struct FindingsCollector final : FindingsSink {
  std::vector<RoutineRecord> rows;
  std::vector<std::optional<RowComparison>> comparisons;  // one per row
  std::vector<SourceFileRecord> files;
  std::vector<GoneRow> gone_rows;
  std::optional<RunFacts> facts;

  void row(const FoundRow& row) override {
    rows.push_back(row.record());
    comparisons.push_back(row.comparison() ? std::optional(*row.comparison()) : std::nullopt);
  }
  void source_file(const SourceFileRecord& file) override { files.push_back(file); }
  void gone(const GoneRow& row) override { gone_rows.push_back(row); }
  void finish(const RunFacts& run) override { facts = run; }
};

}  // namespace vorndal
