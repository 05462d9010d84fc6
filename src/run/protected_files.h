#pragma once
// The files no report or other output may be, whichever front end names it: the table, the
// regular file standard input reads from, and a baseline the run reads.

#include "text/file_descriptor.h"

namespace vorndal {

/// Files no output may be: the table, what standard input reads from when that is a regular file
/// (its identity is kept whatever its kind, mode 0 when standard input is closed; only a regular
/// file is protected), and the baseline file the run compares with (mode 0 when none).
struct ProtectedFiles {
  FileIdentity table;
  FileIdentity standard_input;
  FileIdentity baseline{};
};

/// Which protected file an output would be.
enum class Protection { none, table, standard_input, baseline };

/// The rule both front ends keep: an output is never the table, nor the regular file standard
/// input reads from, nor the baseline, under any name or link. Tells which of them `output` (the
/// identity of the file an output would write) is, the table first.
Protection protection_of(const FileIdentity& output, const ProtectedFiles& protected_files);

/// The identity of what standard input reads from, read once per run for every use of it (its
/// kind, and the protection above); mode 0 when standard input is closed. Throws FileRefused
/// placed at "standard input" when it is open and its identity cannot be read.
FileIdentity standard_input_identity();

}  // namespace vorndal
