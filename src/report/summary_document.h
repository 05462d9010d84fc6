#pragma once
// The run summary, version 2: what a completed report holds, as one JSON object for scripts and
// for a later run's baseline, built from the run's findings.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "report/findings_sink.h"
#include "report/routine_record.h"
#include "report/source_language.h"
#include "report/summary_fields.h"
#include "text/integer_text.h"
#include "text/output.h"

namespace vorndal {

/// The text a summary gives for bytes of the table (or a name the user gave): the bytes
/// themselves when they are UTF-8 as a whole, and otherwise each byte as the Latin-1 character
/// of its value, in UTF-8, so that every name converts.
std::string summary_text(std::string_view bytes);

/// What a comparison with a baseline adds to the summary.
struct SummaryComparison {
  std::string_view file{};                // the baseline's file name as the user gave it
  Integer threshold = 0;                  // the threshold the baseline was made with
  std::span<const RowComparison> rows{};  // one per routine row of the summary, in its order
  ComparisonCounts counts{};
  std::span<const GoneRow> gone{};
};

/// Everything the summary tells.
struct SummaryFacts {
  std::string_view tool_version{};  // "1.0.0"
  std::string_view table{};         // the table's name as the user gave it
  Integer threshold = 0;
  SourceLanguage language = SourceLanguage::c;
  std::uint64_t routines = 0;                     // routine rows counted in the profile
  std::array<std::uint64_t, 12> range_counts{};   // the profile's twelve ranges, 1..5 first
  std::uint64_t at_or_above = 0;                  // routine rows at or above the threshold
  std::span<const RoutineRecord> rows{};          // those rows, in table order
  const SummaryComparison* comparison = nullptr;  // none without a baseline
};

/// The summary of `facts`: one JSON object and a line end (LF). Its members, in this order:
/// "version" (2), "tool" ("vorndal-filter " and the version), "table", "threshold", "language"
/// ("C" or "Ada"), "routines", "at_or_above", "profile" (twelve entries: "range" as "1..5" up to
/// "101..", "low", "high" (null for the last) and "count"), "rows" and, with a comparison,
/// "baseline". Each row holds "line", "file" and "ext" (null without a source-file line above
/// it), "routine", "complexity", "columns" (ten numbers, each null where the field was not a whole
/// number) and, with a comparison, "change" ("new", "worse", "same" or "better") and
/// "baseline_complexity" (null when new). "baseline" holds "file", "threshold", the counts "new",
/// "worse", "same", "better" and "gone", and "gone_rows" with the "line", "file", "ext", "routine"
/// and "complexity" of each. Every text goes through `summary_text`.
/// Layout: one member of the top-level object and of "baseline" per line, one entry of "profile",
/// "rows" and "gone_rows" per line (an empty list is "[]"), each entry written compact as
/// nlohmann-json writes it, indented by two spaces a level.
/// Precondition: a comparison has one RowComparison for each row.
std::string summary_document(const SummaryFacts& facts);

/// The summary as one of the run's outputs: a findings sink that writes `summary_document` of what
/// it is told to `out` when it is finished.
std::unique_ptr<FindingsSink> summary_sink(Output& out);

}  // namespace vorndal
