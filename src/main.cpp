// vorndal-filter: the program entry. With no arguments the dialogue runs; with any, the command
// line.

#include <cstdlib>

#include "command_line/command_line.h"
#include "dialogue/dialogue.h"

int main(int argc, char** argv) {
  if (argc <= 1) {
    const char* const path_variable = std::getenv("PATH");
    return vorndal::run_dialogue(path_variable == nullptr ? "" : path_variable);
  }
  return vorndal::run_command_line(argc, argv);
}
