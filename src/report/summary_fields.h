#pragma once
// The summary's format as its writer and its reader (a baseline) share it: its version and the
// names of its members, each defined once.

#include <string_view>

namespace vorndal {

/// The summary version this tool writes, and the latest it reads as a baseline.
inline constexpr unsigned summary_version = 2;

/// The members' names. The counts of "baseline" are named after the classes of "change", so the
/// one name serves as both.
namespace summary_field {
inline constexpr std::string_view version = "version";
inline constexpr std::string_view tool = "tool";
inline constexpr std::string_view table = "table";
inline constexpr std::string_view threshold = "threshold";
inline constexpr std::string_view language = "language";
inline constexpr std::string_view routines = "routines";
inline constexpr std::string_view at_or_above = "at_or_above";
inline constexpr std::string_view profile = "profile";
inline constexpr std::string_view range = "range";
inline constexpr std::string_view low = "low";
inline constexpr std::string_view high = "high";
inline constexpr std::string_view count = "count";
inline constexpr std::string_view rows = "rows";
inline constexpr std::string_view line = "line";
inline constexpr std::string_view file = "file";
inline constexpr std::string_view ext = "ext";
inline constexpr std::string_view routine = "routine";
inline constexpr std::string_view complexity = "complexity";
inline constexpr std::string_view columns = "columns";
inline constexpr std::string_view change = "change";
inline constexpr std::string_view baseline_complexity = "baseline_complexity";
inline constexpr std::string_view baseline = "baseline";
inline constexpr std::string_view new_routines = "new";
inline constexpr std::string_view worse = "worse";
inline constexpr std::string_view same = "same";
inline constexpr std::string_view better = "better";
inline constexpr std::string_view gone = "gone";
inline constexpr std::string_view gone_rows = "gone_rows";
}  // namespace summary_field

}  // namespace vorndal
