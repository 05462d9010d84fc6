#pragma once
// The run summary, version 3: what a completed report holds, as one JSON object for scripts and
// for a later run's baseline, written row by row as the scan finds the rows, so that its memory
// does not grow with the table.

#include <cstddef>
#include <cstdint>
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
/// "version" (3), "tool" ("vorndal-filter " and the version), "table", "threshold", "language"
/// ("C" or "Ada"), "routines", "at_or_above", "profile" (twelve entries: "range" as "1..5" up to
/// "101..", "low", "high" (null for the last) and "count"), "rows", "below_files", "below" and,
/// with a comparison, "baseline". Each row holds "line", "file" and "ext" (null without a
/// source-file line above it), "routine", "complexity", "columns" (ten numbers, each null where
/// the field was not a whole number) and, when compared, "change" ("new", "worse", "same" or
/// "better") and "baseline_complexity" (null when new).
///
/// "below" lists every routine row below the threshold, in table order, those of complexity 0 or
/// less among them (the profile does not count them, but they are routines of the table, which a
/// later comparison should know), each compactly as [file, routine, complexity, line]: `file` the
/// index (from 0) of its source file in "below_files", null for a row with no source-file line
/// above it, and a fifth entry, the routine's bytes, when they are not UTF-8. "below_files" holds,
/// for each source file with a row below the threshold, in table order, its "file" and "ext".
/// So a summary records every routine of its table, and one read as a baseline knows each
/// routine's complexity.
///
/// "baseline" holds "file", "threshold", the counts "new", "worse", "same", "better" (those that
/// fell below the threshold among them) and "gone", "gone_rows" with the "line", "file", "ext",
/// "routine" and "complexity" of each baseline row the table no longer has, and "better_rows"
/// with those of each routine now below the threshold that was at or above it in the baseline,
/// its "complexity" now, its "baseline_complexity" and "change" ("better").
///
/// Texts: every text goes through `summary_text`; a name of the table (a file, an extension, a
/// routine) whose bytes are not UTF-8 gains beside it its bytes as two lower-case hexadecimal
/// digits each ("file_bytes", "ext_bytes", "routine_bytes"; in "below", the fifth entry), so that
/// a reader gets back the very bytes.
/// Layout: one member of the top-level object and of "baseline" per line, one entry of "profile",
/// "rows", "below_files", "below", "gone_rows" and "better_rows" per line (an empty list is
/// "[]"), each entry written compact as nlohmann-json writes it, indented by two spaces a level.
///
/// The lists are written to spools as they are told (the counts stand before them); `finish`
/// writes the head to the output's writer, then copies the spools after it. The rows of a run
/// with a baseline are all compared, those of a run without one none.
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
  void below(const FoundRow& row) override;
  /// Throws what the spool throws.
  void fell_below(const FoundRow& row) override;
  /// Throws what the spool throws.
  void gone(const GoneRow& row) override;
  /// Puts the whole summary to the writer (not flushed). Throws what the spools and `out` throw.
  void finish(const RunFacts& facts) override;

 private:
  Output& out_;
  Spool rows_;
  Spool below_files_;
  Spool below_;
  Spool gone_;
  Spool better_;
  SourceFileName below_file_{};  // the latest entry of "below_files"
  std::uint64_t below_file_count_ = 0;
  GoneRow better_row_{};  // the latest better row, its storage kept from one to the next
  std::string entry_;     // the entry being written, its storage kept from one to the next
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
