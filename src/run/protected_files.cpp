#include "run/protected_files.h"

#include <unistd.h>

namespace vorndal {

FileIdentity standard_input_identity() {
  return standard_identity(STDIN_FILENO, "standard input");
}

}  // namespace vorndal
