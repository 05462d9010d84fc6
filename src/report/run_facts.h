#pragma once
// The run's facts: what every structured output tells of a run besides its rows, gathered once the
// scan is complete. The run builds them; the outputs only read them.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "report/comparison.h"
#include "report/source_language.h"
#include "text/integer_text.h"

namespace vorndal {

/// What a comparison with a baseline adds to the facts.
struct ComparisonFacts {
  std::string_view baseline_file{};  // the baseline's name as the user gave it
  Integer baseline_threshold = 0;    // the threshold the baseline was made with
  ComparisonCounts counts{};         // every class counted, the gone ones too
};

/// Everything the outputs tell of a run but its rows. The texts are the caller's and must outlive
/// the writing of the outputs.
struct RunFacts {
  std::string_view tool_version{};  // "1.0.0"
  std::string_view table{};         // the table's name as the user gave it
  Integer threshold = 0;
  SourceLanguage language = SourceLanguage::c;
  std::uint64_t routines = 0;                    // routine rows counted in the profile
  std::array<std::uint64_t, 12> range_counts{};  // the profile's twelve ranges, 1..5 first
  std::uint64_t at_or_above = 0;                 // routine rows at or above the threshold
  std::optional<ComparisonFacts> comparison{};   // none without a baseline
};

}  // namespace vorndal
