#pragma once
// The summary's format as its writer and its reader (a baseline) share it.

namespace vorndal {

/// The summary version this tool writes, and the latest it reads as a baseline.
inline constexpr unsigned summary_version = 2;

}  // namespace vorndal
