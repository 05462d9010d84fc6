#pragma once
// The files no report or other output may be, whichever front end names it: the table, and the
// regular file standard input reads from.

#include "text/file_descriptor.h"

namespace vorndal {

/// Files no output may be: the table, and the regular file standard input reads from (mode 0 when
/// there is none).
struct ProtectedFiles {
  FileIdentity table;
  FileIdentity standard_input;
};

/// Which protected file an output would be.
enum class Protection { none, table, standard_input };

/// The rule both front ends keep: an output is never the table, nor the regular file standard
/// input reads from, under any name or link. Tells which of them `output` (the identity of the
/// file an output would write) is, the table first.
Protection protection_of(const FileIdentity& output, const ProtectedFiles& protected_files);

/// The identity of the regular file standard input reads from, so that no report replaces it;
/// none (mode 0) when standard input is anything else or closed. Throws FileRefused when standard
/// input is open and its identity cannot be read.
FileIdentity standard_input_file();

}  // namespace vorndal
