/*
 * Compares an output's identity with each protected file in turn and tells the first match.
 */
#include "run/protected_files.h"

#include <unistd.h>

namespace vorndal {

Protection protection_of(const FileIdentity& output, const ProtectedFiles& protected_files) {
  if (output.same_file(protected_files.table)) return Protection::table;
  // One terminal may serve as both input and output, so only a regular file is compared.
  if (protected_files.standard_input.is_regular() &&
      output.same_file(protected_files.standard_input)) {
    return Protection::standard_input;
  }
  if (protected_files.baseline.mode != 0 && output.same_file(protected_files.baseline)) {
    return Protection::baseline;
  }
  return Protection::none;
}

FileIdentity standard_input_identity() {
  return standard_identity(STDIN_FILENO, "standard input");
}

}  // namespace vorndal
