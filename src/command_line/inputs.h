#pragma once
// The command line's inputs: the table, opened before any output is made, and the baseline, read
// whole and checked before the table is opened. Each carries its role, "table" or "baseline", in
// every failure it raises, so that a diagnostic names it by what it is, never by its name.

#include <optional>
#include <string>
#include <string_view>

#include "command_line/options.h"
#include "report/baseline.h"
#include "text/failure.h"
#include "text/file_descriptor.h"

namespace vorndal {

inline constexpr std::string_view table_role = "table";
inline constexpr std::string_view baseline_role = "baseline";

/// True for the roles of the inputs, which the run reads and never writes.
inline bool is_input_role(std::string_view role) {
  return role == table_role || role == baseline_role;
}

/// The place failures concerning the table carry: the table's role, and its name as given or
/// standard input.
Place table_place(const CommandLine& command);

/// The place failures concerning the baseline `name` carry, likewise.
Place baseline_place(const std::string& name);

/// Opens the table as named, without waiting for the writer of a FIFO (signals are held off
/// during an open), then lets reads wait as usual, and sets `identity` to the table's. Returns a
/// closed File for standard input, whose identity is `standard_input`. Throws Refusal with the
/// diagnostic, and what `open_for_reading` throws.
File open_table(const CommandLine& command, const FileIdentity& standard_input,
                FileIdentity& identity);

/// Reads the baseline the command names, whole, and checks that this run can be compared with it,
/// before the table is opened and any output is created, so that a refusal leaves every file as it
/// was. Nothing without --baseline. Sets `file_identity` to a named baseline's, so that no output
/// replaces it. Throws Refusal, BadBaseline and what reading throws, placed at the baseline.
std::optional<Baseline> read_baseline_file(const CommandLine& command,
                                           const FileIdentity& standard_input,
                                           FileIdentity& file_identity);

}  // namespace vorndal
