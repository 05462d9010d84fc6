// The command line's diagnostics, worded from the role each failure carries, never from its name:
// a table named "standard output" is still the table, a read or close of an input names the input,
// and memory that runs out names what was being read or written.

#include "command_line/diagnostics.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "command_line/command_failures.h"
#include "filter/profile.h"
#include "filter/table_checks.h"

namespace vorndal {
namespace {

// Throws failures of many types and checks the text and the ending that diagnostic_of_failure
// makes of them while they are being handled. The Place constants say what was being read or
// written, and the tests share them without changing them. One test walks a table of cases, each a
// function that throws and the text expected from it, and requires status 2 and no signal. The
// other covers a broken pipe, where a flag decides between ending by a signal with no text and
// ending with a diagnostic.
const Place table{.role = "table", .file = "t.tbl"};
// Only the name spells a standard stream here; standard_stream is not set. The expected text
// therefore quotes it like a file's, "table 'standard output'", where a real stream reads "table
// on standard input".
const Place table_named_standard_output{.role = "table", .file = "standard output"};
const Place table_on_standard_input{
    .role = "table", .file = "standard input", .standard_stream = true};
const Place baseline{.role = "baseline", .file = "b.json"};
const Place summary{.role = "summary", .file = "x.json"};
const Place report_on_standard_output{
    .role = "report", .file = "standard output", .standard_stream = true};

TEST(Diagnostics, WordedFromTheRole) {
  // The system's wording for an error number differs between platforms, so the expected texts take
  // it from strerror at run time instead of spelling it out.
  const std::string io = std::strerror(EIO);
  using Problem = BadOptionValue::Problem;
  const struct {
    const char* what;
    // A function rather than a stored exception, because the cases throw unrelated types and the
    // failure has to be in flight when it is worded.
    std::function<void()> raise;
    std::string diagnostic;
  } cases[] = {
      {.what = "a table's read",
       .raise = [] { throw ReadError("read: x", EIO, table); },
       .diagnostic = "cannot read table 't.tbl': " + io},
      {.what = "a table's close",
       .raise = [] { throw WriteError("close: x", EIO, table); },
       .diagnostic = "cannot close table 't.tbl': " + io},
      {.what = "a table named as standard output is no output",
       .raise = [] { throw WriteError("close: x", EIO, table_named_standard_output); },
       .diagnostic = "cannot close table 'standard output': " + io},
      {.what = "a table on standard input",
       .raise = [] { throw ReadError("read: x", EIO, table_on_standard_input); },
       .diagnostic = "cannot read table on standard input: " + io},
      {.what = "a baseline's read",
       .raise = [] { throw ReadError("read: x", EIO, baseline); },
       .diagnostic = "cannot read baseline 'b.json': " + io},
      {.what = "a baseline's close",
       .raise = [] { throw WriteError("close: x", EIO, baseline); },
       .diagnostic = "cannot close baseline 'b.json': " + io},
      {.what = "an output's write",
       .raise = [] { throw WriteError("write: x", ENOSPC, report_on_standard_output); },
       .diagnostic =
           "cannot write report on standard output: " + std::string(std::strerror(ENOSPC))},
      {.what = "a file of no role keeps its name and call",
       .raise =
           [] {
             // With no role to word the message from, the expected text is the file name followed
             // by the exception's own message, "f: fstat: ...". The cases with a role drop their
             // "read: x" or "close: x".
             throw FileRefused("fstat: " + std::string(std::strerror(EIO)), EIO,
                               Place{.file = "f"});
           },
       .diagnostic = "f: fstat: " + io},
      {.what = "a complexity field of the table",
       .raise = [] { throw BadNumber("1E5", true, at_line(table, 2)); },
       .diagnostic = "t.tbl:2: complexity field '1E5' is more than 32767"},
      {.what = "a table that is none",
       .raise = [] { throw NotATable(table); },
       .diagnostic = "t.tbl: not a VORNDAL table (no FILE NAME heading line)"},
      {.what = "a table cut short, at its last line",
       .raise = [] { throw NoTotalsLine(at_line(table, 5)); },
       .diagnostic = "t.tbl:5: no TOTALS line: the table ends before its totals"},
      {.what = "a table with a byte order mark",
       .raise = [] { throw TableByteOrderMark(at_line(table, 1)); },
       .diagnostic = "t.tbl:1: the table begins with a UTF-8 byte order mark"},
      {.what = "a count that overflows",
       .raise = [] { throw CounterOverflow(32767, at_line(table, 9)); },
       .diagnostic = "t.tbl:9: more than 32767 routines to count"},
      {.what = "a threshold that is no number, whichever way the option was written",
       .raise = [] { throw BadOptionValue("-t", "threshold", "abc", Problem::not_a_number); },
       .diagnostic = "threshold 'abc' is not a number\nTry 'vorndal-filter --help' for more "
                     "information."},
      {.what = "a negative threshold",
       .raise = [] { throw BadOptionValue("--threshold", "threshold", "-1", Problem::negative); },
       .diagnostic = "threshold '-1' is negative"},
      {.what = "a threshold too large",
       .raise = [] { throw BadOptionValue("-t", "threshold", "4E4", Problem::too_large); },
       .diagnostic = "threshold '4E4' is more than 32767"},
      {.what = "memory out while writing an output",
       .raise = [] { throw OutOfMemory(summary); },
       .diagnostic = "cannot write summary 'x.json': out of memory"},
      {.what = "memory out while reading an input",
       .raise = [] { throw OutOfMemory(baseline); },
       .diagnostic = "cannot read baseline 'b.json': out of memory"},
      {.what = "memory out, placed by the wrapper",
       .raise = [] { placing_memory_failure(table, [] { throw std::bad_alloc(); }); },
       .diagnostic = "cannot read table 't.tbl': out of memory"},
      {.what = "memory out where nothing is read or written",
       .raise = [] { throw std::bad_alloc(); },
       .diagnostic = "out of memory"},
      {.what = "never the library's own text",
       .raise = [] { throw std::logic_error("basic_string::_M_construct null not valid"); },
       .diagnostic = "internal failure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so that a status left by the previous case cannot satisfy the
    // checks below.
    Ending ending;
    std::string diagnostic;
    try {
      c.raise();
      // This records a failure and goes on. The handler is then skipped, the diagnostic stays
      // empty, and the comparison below fails as well.
      ADD_FAILURE() << "nothing raised";
    } catch (...) {
      // The exception is not passed, so this call has to stay inside the handler, where the
      // current exception can still be found. No case in the table raises EPIPE, the error for
      // which the first argument matters in the test below.
      diagnostic = diagnostic_of_failure(false, ending);
    }
    EXPECT_EQ(diagnostic, c.diagnostic);
    EXPECT_EQ(ending.status, 2);
    EXPECT_EQ(ending.signal, 0);
  }
}

TEST(Diagnostics, BrokenPipeEndsBySignalUnlessIgnored) {
  // Raises the same failure on each call, so only the flag can account for a different result.
  const auto handled = [](bool ignored, Ending& ending) {
    try {
      throw WriteError("write: x", EPIPE, report_on_standard_output);
    } catch (...) {
      return diagnostic_of_failure(ignored, ending);
    }
  };
  // Both calls share this object. The first leaves SIGPIPE in it, so the last check also shows
  // that the second call sets the signal back to 0.
  Ending ending;
  // No text is wanted here: the process is to end by the signal, as a filter does when its reader
  // goes away.
  EXPECT_EQ(handled(false, ending), "");
  EXPECT_EQ(ending.signal, SIGPIPE);
  EXPECT_EQ(handled(true, ending),
            "cannot write report on standard output: " + std::string(std::strerror(EPIPE)));
  EXPECT_EQ(ending.signal, 0);
}

}  // namespace
}  // namespace vorndal
