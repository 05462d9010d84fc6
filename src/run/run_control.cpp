/*
 * Picks the front end by argument count; a null PATH reaches the dialogue as empty text.
 */
#include "run/run_control.h"

#include "run/command_line.h"
#include "run/dialogue.h"

namespace vorndal {

int run_program(int argc, const char* const* argv, const char* path_variable) {
  if (argc <= 1) return run_dialogue(path_variable == nullptr ? "" : path_variable);
  return run_command_line(argc, argv);
}

}  // namespace vorndal
