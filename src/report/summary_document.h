#pragma once
// The run summary, version 2: what a completed report holds, as one JSON object for scripts and
// for a later run's baseline, written row by row as the scan finds the rows, so that its memory
// does not grow with the table.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "report/findings_sink.h"
#include "report/routine_record.h"
#include "report/run_facts.h"
#include "report/summary_fields.h"
#include "text/integer_text.h"
#include "text/output.h"
#include "text/spool.h"

namespace vorndal {

/// The text a summary gives for bytes of the table (or a name the user gave): the bytes
/// themselves when they are UTF-8 as a whole, and otherwise each byte as the Latin-1 character
/// of its value, in UTF-8, so that every name converts.
std::string summary_text(std::string_view bytes);

/// Writes the summary: one JSON object and a line end (LF). Its members, in this order:
/// "version" (2), "tool" ("vorndal-filter " and the version), "table", "threshold", "language"
/// ("C" or "Ada"), "routines", "at_or_above", "profile" (twelve entries: "range" as "1..5" up to
/// "101..", "low", "high" (null for the last) and "count"), "rows" and, with a comparison,
/// "baseline". Each row holds "line", "file" and "ext" (null without a source-file line above
/// it), "routine", "complexity", "columns" (ten numbers, each null where the field was not a whole
/// number) and, when compared, "change" ("new", "worse", "same" or "better") and
/// "baseline_complexity" (null when new). "baseline" holds "file", "threshold", the counts "new",
/// "worse", "same", "better" and "gone", and "gone_rows" with the "line", "file", "ext", "routine"
/// and "complexity" of each. Every text goes through `summary_text`.
/// Layout: one member of the top-level object and of "baseline" per line, one entry of "profile",
/// "rows" and "gone_rows" per line (an empty list is "[]"), each entry written compact as
/// nlohmann-json writes it, indented by two spaces a level.
///
/// The rows and gone rows are written to spools as they are told (the counts stand before them);
/// `finish` writes the head to the output's writer, then copies the spools after it. The rows of a
/// run with a baseline are all compared, those of a run without one none.
class SummaryWriter final : public FindingsSink {
 public:
  /// Writes to `out` when finished. `place` is the output's, where its spools' failures are
  /// placed; each spool holds `memory_bound` bytes in memory before it uses a file.
  explicit SummaryWriter(Output& out, const Place& place,
                         std::size_t memory_bound = Spool::default_memory_bound);

  /// Throws what the spool throws.
  void row(const FoundRow& row) override;
  /// Writes a row given as its record, with what its comparison says (nullptr: not compared),
  /// exactly as `row` writes a row of the same fields.
  void record_row(const RoutineRecord& row, const RowComparison* comparison);
  /// Throws what the spool throws.
  void gone(const GoneRow& row) override;
  /// Puts the whole summary to the writer (not flushed). Throws what the spools and `out` throw.
  void finish(const RunFacts& facts) override;

 private:
  Output& out_;
  Spool rows_;
  Spool gone_;
  std::string entry_;  // the entry being written, its storage kept from one to the next
};

/// The summary as one of the run's outputs, writing to `out`, whose failures are placed at `place`.
std::unique_ptr<FindingsSink> summary_sink(Output& out, const Place& place);

/// The whole summary of `facts` with the rows `rows`, each compared as `compared` says when that
/// is not empty (one for each row, in order), and the baseline's `gone` rows, as SummaryWriter
/// writes it: for tests and samples that hold records rather than a scan.
std::string summary_document(const RunFacts& facts, std::span<const RoutineRecord> rows,
                             std::span<const RowComparison> compared = {},
                             std::span<const GoneRow> gone = {});

}  // namespace vorndal
