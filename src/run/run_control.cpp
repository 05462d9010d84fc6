#include "run/run_control.h"

#include <unistd.h>

#include <string_view>

#include "run/dialogue.h"
#include "run/exit_status.h"
#include "text/byte_stream.h"
#include "text/failure.h"

#ifndef VORNDAL_VERSION
#define VORNDAL_VERSION "unknown"
#endif

namespace vorndal {

namespace {

void write_usage(int fd, std::string_view text) {
  FdSink sink(fd);
  sink.write(text);
}

constexpr std::string_view help_text =
    "Usage: vorndal-filter\n"
    "\n"
    "Reads a VORNDAL table file and writes a report of its source-file lines, the routine\n"
    "rows whose cyclomatic complexity is at or above a threshold, and a complexity profile\n"
    "of all routines. It takes no arguments; it asks four questions on the console:\n"
    "  1. the table file name (looked for in the current directory, then along PATH;\n"
    "     STI: reads the table from standard input after the fourth answer)\n"
    "  2. the report file name (nothing typed: a temporary report, removed at the end)\n"
    "  3. the complexity threshold, a number of 0 or more\n"
    "  4. the source language, C or Ada\n"
    "\n"
    "Exit status: 0 complete report, 1 interrupted, 2 failure.\n";

}  // namespace

int run_program(int argc, const char* const* argv, const char* path_variable) {
  if (argc <= 1) return run_dialogue(path_variable == nullptr ? "" : path_variable);
  const std::string_view argument = argv[1];
  try {
    if (argc == 2 && argument == "--help") {
      write_usage(STDOUT_FILENO, help_text);
      return exit_complete;
    }
    if (argc == 2 && argument == "--version") {
      write_usage(STDOUT_FILENO, "vorndal-filter " VORNDAL_VERSION "\n");
      return exit_complete;
    }
    write_usage(STDERR_FILENO, "usage: vorndal-filter (no arguments; see --help)\n");
  } catch (const Failure&) {
    // Nowhere left to say it.
  } catch (const Interrupted&) {
    return exit_interrupted;
  }
  return exit_failed;
}

}  // namespace vorndal
