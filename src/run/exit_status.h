#pragma once
// The exit statuses of the tool, the same for both front ends.

namespace vorndal {

inline constexpr int exit_complete = 0;      // the report is complete
inline constexpr int exit_interrupted = 1;   // an interrupt ended the run
inline constexpr int exit_failed = 2;        // a failure or a usage error
inline constexpr int exit_at_threshold = 3;  // complete, and a routine reached the threshold

}  // namespace vorndal
