/*
 * Opens the table and reads the baseline, taking the name "-" as standard input and turning a
 * failed open into a Refusal that names the input by its role. For standard input the caller's
 * identity is used, where a mode of 0 means closed. The table is handed back to be read later,
 * while the baseline is read, closed and checked in one call.
 */
#include "command_line/inputs.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "command_line/command_failures.h"
#include "text/byte_stream.h"

namespace vorndal {

namespace {

std::string table_description(const CommandLine& command) {
  return described(table_place(command));
}

// The place failures concerning the baseline carry, and how diagnostics name it.
Place baseline_label(const std::string& name) {
  return baseline_place(name);
}

std::string baseline_description(const std::string& name) {
  return described(baseline_place(name));
}

}  // namespace

Place table_place(const CommandLine& command) {
  return named_place(table_role, command.table, "standard input");
}

Place baseline_place(const std::string& name) {
  return named_place(baseline_role, name, "standard input");
}

File open_table(const CommandLine& command, const FileIdentity& standard_input,
                FileIdentity& identity) {
  if (command.table == "-") {
    if (standard_input.mode == 0) {
      throw Refusal("cannot read " + table_description(command) + ": standard input is closed");
    }
    identity = standard_input;
    // make_report finds this File not open and reads STDIN_FILENO instead.
    return File();
  }
  File file = open_for_reading(command.table.c_str(), identity);
  if (!file.is_open()) throw Refusal(cannot("open " + table_description(command), errno));
  return file;
}

std::optional<Baseline> read_baseline_file(const CommandLine& command,
                                           const FileIdentity& standard_input,
                                           FileIdentity& file_identity) {
  if (!command.baseline) return std::nullopt;
  const std::string& name = *command.baseline;
  const Place label = baseline_label(name);
  // Starts as standard input's and is replaced when a named file is opened, so may_block below
  // judges the descriptor really read.
  FileIdentity identity = standard_input;
  File file;
  if (name == "-") {
    if (identity.mode == 0) throw Refusal(cannot("read " + baseline_description(name), EBADF));
  } else {
    file = open_for_reading(name.c_str(), identity);
    if (!file.is_open()) throw Refusal(cannot("open " + baseline_description(name), errno));
    // Not set for "-": make_report protects standard input by its own identity.
    file_identity = identity;
  }
  Baseline baseline;
  {
    // The inner block ends the stream before the descriptor it reads is closed.
    FdStream bytes(file.is_open() ? file.fd() : STDIN_FILENO, may_block(identity), label);
    baseline = placing_memory_failure(label, [&] { return read_baseline(bytes, label.file); });
  }
  file.close(label);
  check_baseline_threshold(baseline, command.threshold);
  return baseline;
}

}  // namespace vorndal
