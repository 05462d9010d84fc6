#include "command_line/inputs.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "command_line/command_failures.h"
#include "text/byte_stream.h"

namespace vorndal {

namespace {

// A baseline is read in pieces of this size.
constexpr std::size_t baseline_block = std::size_t{64} * 1024;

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
  FileIdentity identity = standard_input;
  File file;
  if (name == "-") {
    if (identity.mode == 0) throw Refusal(cannot("read " + baseline_description(name), EBADF));
  } else {
    file = open_for_reading(name.c_str(), identity);
    if (!file.is_open()) throw Refusal(cannot("open " + baseline_description(name), errno));
    file_identity = identity;
  }
  std::string text;
  {
    FdStream bytes(file.is_open() ? file.fd() : STDIN_FILENO, may_block(identity), label);
    const auto block = std::make_unique_for_overwrite<char[]>(baseline_block);
    while (const std::size_t got = bytes.read(block.get(), baseline_block)) {
      text.append(block.get(), got);
    }
  }
  file.close(label);
  Baseline baseline = read_baseline(text, label.file);
  check_baseline_threshold(baseline, command.threshold);
  return baseline;
}

}  // namespace vorndal
