// vorndal-filter: the program entry. Everything happens in the run control.

#include <cstdlib>

#include "run/run_control.h"

int main(int argc, char** argv) {
  return vorndal::run_program(argc, argv, std::getenv("PATH"));
}
