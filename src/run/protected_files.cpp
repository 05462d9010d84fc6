#include "run/protected_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "text/failure.h"

namespace vorndal {

Protection protection_of(const FileIdentity& output, const ProtectedFiles& protected_files) {
  if (output.same_file(protected_files.table)) return Protection::table;
  if (protected_files.standard_input.is_regular() &&
      output.same_file(protected_files.standard_input)) {
    return Protection::standard_input;
  }
  return Protection::none;
}

FileIdentity standard_input_file() {
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0) {
    if (errno == EBADF) return {};
    throw_system_failure<FileRefused>("fstat");
  }
  if (!S_ISREG(st.st_mode)) return {};
  return identity_from(st);
}

}  // namespace vorndal
