#include "command_line/diagnostics.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>

#include "command_line/command_failures.h"
#include "command_line/inputs.h"
#include "filter/profile.h"
#include "filter/table_checks.h"
#include "report/baseline.h"
#include "text/byte_stream.h"
#include "text/file_descriptor.h"
#include "text/integer_text.h"
#include "text/interrupts.h"
#include "text/terminal_quoting.h"

namespace vorndal {

namespace {

constexpr std::string_view help_hint = "Try 'vorndal-filter --help' for more information.";

const Place standard_error_place{
    .role = "diagnostics", .file = "standard error", .standard_stream = true};

// "complexity field '1E5' is more than 32767", "complexity field '-40000' is negative".
std::string number_problem(const std::string& what, const std::string& text, bool out_of_range) {
  const std::string subject = what + " " + quoted(text);
  if (!out_of_range) return subject + " is not a number";
  const std::size_t first = text.find_first_not_of(" \t");
  if (first != std::string::npos && text[first] == '-') return subject + " is negative";
  return subject + " is more than " + std::to_string(std::numeric_limits<Integer>::max());
}

// "threshold 'abc' is not a number" and the hint, "threshold '4E4' is more than 32767".
std::string option_value_problem(const BadOptionValue& bad) {
  const std::string subject = bad.name() + " " + quoted(bad.value());
  switch (bad.problem()) {
    case BadOptionValue::Problem::not_a_number:
      return subject + " is not a number\n" + std::string(help_hint);
    case BadOptionValue::Problem::negative:
      return subject + " is negative";
    case BadOptionValue::Problem::too_large:
      break;
  }
  return subject + " is more than " + std::to_string(std::numeric_limits<Integer>::max());
}

// What was done to the file of `place` when it failed: an input is read, an output written.
std::string reading_or_writing(const Place& place) {
  return is_input_role(place.role) ? "read " : "write ";
}

// A system failure whose file has a role, worded by the role: "cannot read table 't.tbl': ...";
// one with none (a file the run never named) as the place and the call: "x: fstat: ...".
std::string system_problem(const SystemFailure& failure, const std::string& action) {
  if (failure.place().role.empty()) return place_prefix(failure.place()) + failure.what();
  return cannot(action + described(failure.place()), failure.error_number());
}

// "base.json:3:17: reason", the baseline's name quoted as place_prefix quotes it.
std::string baseline_problem(const BadBaseline& bad) {
  const Place& place = bad.place();
  std::string text = terminal_bare(place.file);
  if (place.line > 0) {
    text += ':' + std::to_string(place.line);
    if (bad.column() > 0) text += ':' + std::to_string(bad.column());
  }
  return text + ": " + bad.reason();
}

// Writes `text` to standard error through `sink`; should an interrupt arrive, writes what is left
// as far as standard error takes it without waiting, then throws Interrupted. In pieces that a
// wait never splits, so that an interrupt leaves a known rest.
void write_up_to_interrupt(FdSink& sink, bool may_block, std::string_view text) {
  for (std::size_t from = 0; from < text.size(); from += PIPE_BUF) {
    try {
      sink.write(text.substr(from, PIPE_BUF));
    } catch (const Interrupted&) {
      write_without_waiting(STDERR_FILENO, may_block, text.substr(from));
      throw;
    }
  }
}

}  // namespace

int tell_text(std::string_view text) {
  bool blocks = true;
  try {
    try {
      blocks = may_block(standard_identity(STDERR_FILENO, standard_error_place.file));
    } catch (const Failure&) {
      // As said in the header.
    }
    FdSink sink(STDERR_FILENO, blocks, standard_error_place);
    write_up_to_interrupt(sink, blocks, text);
  } catch (const Interrupted& interrupted) {
    return interrupted.signal();
  } catch (...) {
    // Standard error itself is gone; the exit status still tells.
  }
  return 0;
}

void tell_verdict(HeldText& held, std::string_view told, bool may_block, const Place& place) {
  FdSink sink(STDERR_FILENO, may_block, place);
  try {
    held.write_to(sink);
  } catch (const Interrupted&) {
    write_without_waiting(STDERR_FILENO, may_block, told);
    throw;
  }
  write_up_to_interrupt(sink, may_block, told);
}

std::string diagnostic_of_failure(bool broken_pipe_ignored, Ending& ending) {
  ending = Ending{.status = exit_failed};
  try {
    throw;
  } catch (const Interrupted& interrupted) {
    ending = Ending{.status = exit_interrupted, .signal = interrupted.signal()};
    return {};
  } catch (const UsageError& usage) {
    return usage.diagnostic() + "\n" + std::string(help_hint);
  } catch (const Refusal& refusal) {
    return refusal.diagnostic();
  } catch (const BadOptionValue& bad) {
    return option_value_problem(bad);
  } catch (const BadNumber& bad) {
    // A number read from the table: its complexity field.
    if (bad.place().role == table_role) {
      return place_prefix(bad.place()) +
             number_problem("complexity field", bad.text(), bad.out_of_range());
    }
    return place_prefix(bad.place()) + bad.what();
  } catch (const NoTotalsLine& cut) {
    return place_prefix(cut.place()) + "no TOTALS line: the table ends before its totals";
  } catch (const TableByteOrderMark& mark) {
    return place_prefix(mark.place()) + "the table begins with a UTF-8 byte order mark";
  } catch (const CounterOverflow& overflow) {
    return place_prefix(overflow.place()) + "more than " + std::to_string(overflow.most()) +
           " routines to count";
  } catch (const BadBaseline& bad) {
    return baseline_problem(bad);
  } catch (const ReadError& error) {
    return system_problem(error, "read ");
  } catch (const WriteError& error) {
    if (error.error_number() == EPIPE && !broken_pipe_ignored) {
      ending.signal = SIGPIPE;
      return {};
    }
    // The inputs are never written: a write error of one is the failure of its close.
    return system_problem(error, is_input_role(error.place().role) ? "close " : "write ");
  } catch (const OutOfMemory& memory) {
    if (memory.place().role.empty()) return "out of memory";
    return "cannot " + reading_or_writing(memory.place()) + described(memory.place()) +
           ": out of memory";
  } catch (const Failure& failure) {
    return place_prefix(failure.place()) + failure.what();
  } catch (const std::bad_alloc&) {
    return "out of memory";  // still a failure, never a crash
  } catch (const std::length_error&) {
    return "out of memory";  // a text or a list that cannot grow further
  } catch (const std::exception&) {
    return "internal failure";  // the library's own text means nothing to the user
  }
}

Ending handle_failure(bool broken_pipe_ignored) {
  Ending ending;
  const std::string diagnostic = diagnostic_of_failure(broken_pipe_ignored, ending);
  if (!diagnostic.empty()) {
    const int interrupt = tell_text("vorndal-filter: " + diagnostic + "\n");
    if (interrupt != 0 && ending.signal == 0) ending.signal = interrupt;
  }
  return ending;
}

}  // namespace vorndal
