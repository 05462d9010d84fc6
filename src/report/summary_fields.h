#pragma once
// The names of the JSON summary's members, defined once for the writer of the summary and for the
// reader of a baseline, which is an earlier run's summary.

#include <string_view>

namespace vorndal {

/// The summary version this tool writes, and the latest it reads as a baseline.
inline constexpr unsigned summary_version = 3;

}  // namespace vorndal

namespace vorndal::summary_fields {

// The top-level object.
inline constexpr std::string_view version = "version";
inline constexpr std::string_view tool = "tool";
inline constexpr std::string_view table = "table";
inline constexpr std::string_view threshold = "threshold";
inline constexpr std::string_view language = "language";
inline constexpr std::string_view routines = "routines";
inline constexpr std::string_view at_or_above = "at_or_above";
inline constexpr std::string_view profile = "profile";
inline constexpr std::string_view rows = "rows";
inline constexpr std::string_view below_files = "below_files";
inline constexpr std::string_view below = "below";
inline constexpr std::string_view baseline = "baseline";

// An entry of "profile".
inline constexpr std::string_view range = "range";
inline constexpr std::string_view low = "low";
inline constexpr std::string_view high = "high";
inline constexpr std::string_view count = "count";

// A routine row, of "rows" and of the baseline's "gone_rows" and "better_rows"; "file" and "ext"
// of "below_files" too.
inline constexpr std::string_view line = "line";
inline constexpr std::string_view file = "file";
inline constexpr std::string_view ext = "ext";
inline constexpr std::string_view routine = "routine";
inline constexpr std::string_view complexity = "complexity";
inline constexpr std::string_view columns = "columns";
inline constexpr std::string_view change = "change";
inline constexpr std::string_view baseline_complexity = "baseline_complexity";
// Beside a name whose bytes are not UTF-8 (from version 3): its bytes in hexadecimal.
inline constexpr std::string_view file_bytes = "file_bytes";
inline constexpr std::string_view ext_bytes = "ext_bytes";
inline constexpr std::string_view routine_bytes = "routine_bytes";

// The object "baseline": the baseline's "file" and "threshold", the counts and the gone rows.
inline constexpr std::string_view new_routines = "new";
inline constexpr std::string_view worse = "worse";
inline constexpr std::string_view same = "same";
inline constexpr std::string_view better = "better";
inline constexpr std::string_view gone = "gone";
inline constexpr std::string_view gone_rows = "gone_rows";
inline constexpr std::string_view better_rows = "better_rows";

}  // namespace vorndal::summary_fields
