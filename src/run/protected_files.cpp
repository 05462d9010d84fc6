#include "run/protected_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "text/failure.h"

namespace vorndal {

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
