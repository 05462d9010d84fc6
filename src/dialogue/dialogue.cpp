#include "dialogue/dialogue.h"

#include <unistd.h>

#include <exception>
#include <optional>
#include <string>

#include "dialogue/file_lookup.h"
#include "dialogue/name_rules.h"
#include "filter/profile.h"
#include "filter/table_filter.h"
#include "report/text_report.h"
#include "run/exit_status.h"
#include "run/protected_files.h"
#include "run/report_file.h"
#include "run/report_run.h"
#include "text/byte_stream.h"
#include "text/failure.h"
#include "text/file_descriptor.h"
#include "text/integer_text.h"
#include "text/interrupts.h"
#include "text/line_source.h"
#include "text/output.h"

namespace vorndal {

namespace {

/// A threshold answer below zero.
class NegativeThreshold : public Failure {
 public:
  NegativeThreshold() : Failure("negative threshold") {}
};

// The report writer's buffer: the report is written in whole pieces of this size, few enough that
// the cost of a write call vanishes beside the copying.
constexpr std::size_t report_capacity = std::size_t{512} * 1024;

constexpr std::string_view standard_input_name = "standard input";
constexpr std::string_view standard_output_name = "standard output";

constexpr std::string_view banner[] = {
    "    Tool to parse the VORNDAL output files for all routines",
    "    with cyclomatic complexities >= a chosen threshold,    ",
    "    printing the filename and full tabular metrics for such",
    "    routines to another output file.     ",
};

constexpr std::string_view failure_message =
    "\r\n\r\n  Sorry.  Probable file access problem.  Check file names.\r\n\r\n\r\n";

// Everything a run holds, in the order it comes into being, so that it goes in the reverse order:
// the report is closed before the temporary report is removed.
struct DialogueState {
  FileIdentity standard_input;  // read once, before the first answer: the answers, maybe the table
  LineBuffer line_buffer = blank_line;
  LineBuffer table_name = blank_line;
  TableFile in_file;
  std::optional<TemporaryReport> temporary_report;
  std::optional<ReportFile> out_file;
  Integer threshold = 20;
  SourceLanguage language = SourceLanguage::c;
  ComplexityProfile profile;
};

// The dialogue's own roles for the files it reads and writes; its failures all give one message,
// so the roles only travel with them.
const Place answers_place{
    .role = "answers", .file = std::string(standard_input_name), .standard_stream = true};
const Place console_place{
    .role = "console", .file = std::string(standard_output_name), .standard_stream = true};

// The table as it was opened, for its read and close failures.
Place opened_table_place(const DialogueState& state) {
  return Place{.role = "table", .file = state.in_file.opened_name};
}

class Questions {
 public:
  Questions(Output& console, const FileIdentity& standard_input)
      : console_(console),
        answers_stream_(STDIN_FILENO, may_block(standard_input), answers_place) {}

  /// Shows `prompt` (after an empty line, but for the first) and reads the answer.
  void ask(std::string_view prompt, LineBuffer& line_buffer) {
    if (asked_) console_.empty_lines(1);
    asked_ = true;
    console_.put(prompt);
    answers_.read_line(line_buffer);
  }

 private:
  Output& console_;
  FdStream answers_stream_;
  LineSource answers_{answers_stream_, console_block};
  bool asked_ = false;
};

void ask_questions(Output& console, std::string_view path_variable, DialogueState& state) {
  console.empty_lines(10);
  for (const std::string_view line : banner) console.line(line);
  console.empty_lines(2);
  state.standard_input = standard_input_identity();
  Questions questions(console, state.standard_input);

  questions.ask("Enter VORNDAL table file name ==>  ", state.line_buffer);
  state.in_file =
      open_table(normalise_name(state.line_buffer.text()), path_variable, state.standard_input);
  state.table_name = state.line_buffer;
  state.line_buffer = blank_line;

  questions.ask("Enter name for output file    ==>  ", state.line_buffer);
  if (state.line_buffer.last == 0) {
    state.temporary_report.emplace();
    // A file made new for this run (O_EXCL): a regular one, which never makes the tool wait.
    state.out_file.emplace(state.temporary_report->take_file(), false,
                           Place{.role = "report", .file = state.temporary_report->name()},
                           report_capacity);
  } else {
    FileIdentity report;
    File file = create_report(normalise_name(state.line_buffer.text()), state.in_file,
                              state.standard_input, report);
    state.out_file.emplace(std::move(file), may_block(report),
                           Place{.role = "report", .file = std::string(state.line_buffer.text())},
                           report_capacity);
  }

  questions.ask("Enter complexity threshold (e.g., 20)    ==>  ", state.line_buffer);
  state.threshold = to_integer(state.line_buffer.text());
  if (state.threshold < 0) throw NegativeThreshold();

  questions.ask("Please identify source language (C or Ada)  ==>  ", state.line_buffer);
  // Only position 1 counts; an empty answer leaves it as the threshold answer left it.
  const char first = state.line_buffer.at(1);
  state.language = first == 'A' || first == 'a' ? SourceLanguage::ada : SourceLanguage::c;
}

void make_report(DialogueState& state) {
  {
    FdStream table_bytes(state.in_file.from_standard_input ? STDIN_FILENO : state.in_file.file.fd(),
                         may_block(state.in_file.identity), opened_table_place(state));
    LineSource table(table_bytes, table_block,
                     state.in_file.from_standard_input
                         ? Place{.role = "table",
                                 .file = std::string(standard_input_name),
                                 .standard_stream = true}
                         : Place{.role = "table", .file = std::string(state.table_name.text())});
    const ReportSettings settings{.threshold = state.threshold,
                                  .language = state.language,
                                  .title_name = state.table_name.text()};
    write_report(table, state.out_file->output(), settings, state.line_buffer, state.profile);
  }
  state.in_file.file.close(opened_table_place(state));
  state.out_file->close();
  if (state.temporary_report) state.temporary_report->remove();
}

// Shows the failure message on `console`; when there is none (the console's identity could not be
// read), on standard output written as a file that may block, which gives the same bytes.
void show_failure(std::optional<Output>& console) {
  try {
    if (console) {
      console->put(failure_message);
    } else {
      FdSink(STDOUT_FILENO, true, console_place).write(failure_message);
    }
  } catch (...) {
    // The console itself is gone; the exit status still tells.
  }
}

}  // namespace

int run_dialogue(std::string_view path_variable) {
  std::optional<FdSink> console_sink;
  std::optional<Output> console;
  DialogueState state;
  int status = exit_complete;
  try {
    console_sink.emplace(STDOUT_FILENO,
                         may_block(standard_identity(STDOUT_FILENO, standard_output_name)),
                         console_place);
    console.emplace(*console_sink, 0);
    catch_interrupts();
    ask_questions(*console, path_variable, state);
    make_report(state);
  } catch (const std::exception&) {
    // Every Failure, and what the library throws (out of memory, for one): one message for all.
    show_failure(console);
    status = exit_failed;
  } catch (const Interrupted&) {
    status = exit_interrupted;
  }
  if (status != exit_complete && state.temporary_report) {
    // The run ended early; the temporary report goes all the same, and a directory not left as
    // promised is a failure of its own.
    state.out_file.reset();
    try {
      state.temporary_report->remove();
    } catch (const Failure&) {
      if (status != exit_failed) show_failure(console);
      status = exit_failed;
    }
  }
  return status;
}

}  // namespace vorndal
