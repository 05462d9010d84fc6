#include "run/run_control.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "filter/profile.h"
#include "filter/table_filter.h"
#include "report/report_texts.h"
#include "run/file_names.h"
#include "text/failure.h"
#include "text/integer_text.h"
#include "text/io.h"
#include "text/line_source.h"

#ifndef VORNDAL_VERSION
#define VORNDAL_VERSION "unknown"
#endif

namespace vorndal {

namespace {

/// A threshold answer below zero.
class NegativeThreshold : public Failure {
 public:
  NegativeThreshold() : Failure("negative threshold") {}
};

constexpr std::size_t report_capacity = std::size_t{64} * 1024;

constexpr std::string_view banner[] = {
    "    Tool to parse the VORNDAL output files for all routines",
    "    with cyclomatic complexities >= a chosen threshold,    ",
    "    printing the filename and full tabular metrics for such",
    "    routines to another output file.     ",
};

constexpr std::string_view failure_message =
    "\r\n\r\n  Sorry.  Probable file access problem.  Check file names.\r\n\r\n\r\n";

// Everything a run holds, in the order it comes into being, so that it goes in the reverse order:
// the report's text is handed on before its file is closed, and the temporary report is removed
// last.
struct RunState {
  LineBuffer line_buffer = blank_line;
  LineBuffer table_name = blank_line;
  TableFile in_file;
  std::optional<TemporaryReport> temporary_report;
  File out_file;
  std::optional<FdSink> report_sink;
  std::optional<Output> report;
  Integer threshold = 20;
  SourceLanguage language = SourceLanguage::c;
  ComplexityProfile profile;
};

class Dialogue {
 public:
  explicit Dialogue(Output& console) : console_(console), answers_stream_(STDIN_FILENO) {}

  /// Shows `prompt` (after an empty line, but for the first) and reads the answer.
  void ask(std::string_view prompt, LineBuffer& line_buffer) {
    if (asked_) console_.empty_lines(1);
    asked_ = true;
    console_.put(prompt);
    read_line(answers_, line_buffer);
  }

 private:
  Output& console_;
  FdStream answers_stream_;
  LineSource answers_{answers_stream_, console_block};
  bool asked_ = false;
};

void ask_questions(Output& console, std::string_view path_variable, RunState& state) {
  console.empty_lines(10);
  for (const std::string_view line : banner) console.line(line);
  console.empty_lines(2);
  Dialogue dialogue(console);

  dialogue.ask("Enter VORNDAL table file name ==>  ", state.line_buffer);
  state.in_file = open_table(normalise_name(state.line_buffer.text()), path_variable);
  state.table_name = state.line_buffer;
  state.line_buffer = blank_line;

  dialogue.ask("Enter name for output file    ==>  ", state.line_buffer);
  if (state.line_buffer.last == 0) {
    state.temporary_report.emplace();
    state.out_file = state.temporary_report->take_file();
  } else {
    state.out_file = create_report(normalise_name(state.line_buffer.text()), state.in_file);
  }
  state.report_sink.emplace(state.out_file.fd());
  state.report.emplace(*state.report_sink, report_capacity);

  dialogue.ask("Enter complexity threshold (e.g., 20)    ==>  ", state.line_buffer);
  state.threshold = to_integer(state.line_buffer.text());
  if (state.threshold < 0) throw NegativeThreshold();

  dialogue.ask("Please identify source language (C or Ada)  ==>  ", state.line_buffer);
  // Only position 1 counts; an empty answer leaves it as the threshold answer left it.
  const char first = state.line_buffer.chars[0];
  state.language = first == 'A' || first == 'a' ? SourceLanguage::ada : SourceLanguage::c;
}

void write_report(RunState& state) {
  Output& report = *state.report;
  write_preamble(report, state.language, state.threshold);
  write_table_heading(report, state.language, state.table_name.text());
  {
    FdStream table_stream(state.in_file.from_standard_input ? STDIN_FILENO
                                                            : state.in_file.file.fd());
    LineSource table(table_stream, table_block);
    filter_table(table, report, state.line_buffer, state.threshold, state.profile);
  }
  write_closing_note(report);
  write_profile(report, state.profile);
  state.in_file.file.close();
  report.flush();
  state.out_file.close();
}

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

int run_dialogue(std::string_view path_variable) {
  catch_interrupts();
  FdSink console_sink(STDOUT_FILENO);
  Output console(console_sink, 0);
  RunState state;
  try {
    ask_questions(console, path_variable, state);
    write_report(state);
    return exit_complete;
  } catch (const Failure&) {
    try {
      console.put(failure_message);
    } catch (...) {
      // The console itself is gone; the exit status still tells.
    }
    return exit_failed;
  } catch (const Interrupted&) {
    return exit_interrupted;
  }
}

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
