#include "command_line/command_line.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/command_failures.h"
#include "command_line/diagnostics.h"
#include "command_line/held_text.h"
#include "command_line/inputs.h"
#include "command_line/options.h"
#include "command_line/output_files.h"
#include "command_line/output_landing.h"
#include "command_line/output_sinks.h"
#include "command_line/replaced_file.h"
#include "command_line/standard_streams.h"
#include "command_line/verdict.h"
#include "filter/profile.h"
#include "filter/table_checks.h"
#include "report/baseline.h"
#include "report/comparison.h"
#include "report/run_findings.h"
#include "report/text_report.h"
#include "run/exit_status.h"
#include "run/protected_files.h"
#include "run/report_run.h"
#include "text/byte_stream.h"
#include "text/failure.h"
#include "text/file_descriptor.h"
#include "text/interrupts.h"
#include "text/line_source.h"

#ifndef VORNDAL_VERSION
#define VORNDAL_VERSION "unknown"
#endif

namespace vorndal {

namespace {

constexpr std::size_t output_capacity = std::size_t{64} * 1024;

constexpr std::string_view version_text = "vorndal-filter " VORNDAL_VERSION
                                          "\n"
                                          "Copyright (C) 2026 the vorndal-filter authors\n"
                                          "License MIT: <https://opensource.org/licenses/MIT>\n";

// Everything a run holds, in the order it comes into being, so that it goes in the reverse order:
// the outputs, with their temporary files, before the table, and the standard streams last.
struct CommandLineRun {
  SignalsAtStart signals;
  std::optional<StandardStreams> streams;
  CommandLine command;
  File table_file;  // not open when the table is standard input
  OutputFiles outputs;
  ReplacedFile* report = nullptr;  // among the outputs
  LineBuffer line_buffer = blank_line;
  WideComplexityProfile profile;
};

// The report, then the summary and the page: everything written before anything is put in place,
// so that a run that fails anywhere before leaves every existing file as it was; the outputs are
// then put in place together (see OutputFiles). Returns the exit status, once the verdict is told.
int make_report(CommandLineRun& run) {
  const CommandLine& command = run.command;
  // The warnings are output: with standard error closed they would be lost, so the run is refused
  // before it makes any file.
  if (command.warnings && run.streams->closed(STDERR_FILENO)) {
    throw Refusal("cannot write warnings: standard error is closed");
  }
  // Where each output lands is found before the table is opened, so that a name such as /dev/fd/3
  // means the descriptor the tool was given, never one the run has opened.
  const std::vector<OutputTarget> targets =
      locate_outputs(requested_outputs(command), *run.streams);
  const FileIdentity& standard_input = run.streams->identity(STDIN_FILENO);
  FileIdentity baseline_identity;
  const std::optional<Baseline> baseline =
      command.baseline
          ? placing_memory_failure(
                baseline_place(*command.baseline),
                [&] { return read_baseline_file(command, standard_input, baseline_identity); })
          : std::nullopt;
  FileIdentity table_identity;
  run.table_file = open_table(command, standard_input, table_identity);

  const ProtectedFiles protected_files{
      .table = table_identity, .standard_input = standard_input, .baseline = baseline_identity};
  run.outputs.open(targets, protected_files, output_capacity);
  run.report = run.outputs.find("report");

  // Each structured output asked for is a findings sink over its file; the warnings are one more.
  const Place table = table_place(command);
  OutputSinks outputs(targets, run.outputs);
  SpooledText warning_text(
      Place{.role = "warnings", .file = "standard error", .standard_stream = true});
  std::optional<WarningLines> warnings;
  if (command.warnings) {
    warnings.emplace(table.file, command.threshold, warning_text);
    outputs.add(*warnings);
  }
  std::optional<Comparison> comparison;
  if (baseline) comparison.emplace(*baseline, command.threshold);
  Comparison* const compared = comparison ? &*comparison : nullptr;

  RunFindings findings(outputs.sinks(),
                       {.files = outputs.need_files(), .below = outputs.need_below()}, compared);
  // The outputs, the threshold gate and a comparison need the findings; a run that asks for none
  // of them pays nothing.
  RunFindings* const observer =
      !outputs.sinks().empty() || command.fail_at_threshold || comparison ? &findings : nullptr;
  std::optional<std::uint64_t> text_after;
  const ReportSettings settings{
      .threshold = command.threshold, .language = command.language, .title_name = command.table};
  // Memory that runs out during the scan, but in an output's sink, is placed at the table.
  placing_memory_failure(table, [&] {
    FdStream table_bytes(run.table_file.is_open() ? run.table_file.fd() : STDIN_FILENO,
                         may_block(table_identity), table);
    LineSource lines(table_bytes, table_block, table);
    TableChecks checks(lines);
    write_report(lines, run.report->output(), settings, run.line_buffer, run.profile, checks,
                 observer);
    // The scan reads nothing past the stop line; what follows is looked at only to warn of it.
    if (checks.stop_line_at()) text_after = lines.line_of_text_after();
    findings.tell_gone();
  });
  run.report->finish();
  const RunFacts facts = run_facts(settings, VORNDAL_VERSION, run.profile, findings, compared);
  outputs.finish(facts);
  // The table is closed before anything is renamed, so that a failure there leaves every
  // existing file as it was; so does an interrupt that came while the outputs were finished.
  run.table_file.close(table);
  check_interrupt();
  run.outputs.put_in_place();

  // Once the run is complete and everything is in place: the warnings (-w's rows, in table order,
  // then text after the stop line, then a baseline made for the other language) and the gate's
  // line when it trips. They are output: a failure to write them fails the run, and an interrupt,
  // also one that came during the renames, ends it by its signal, with the outputs in place.
  const std::string baseline_told =
      command.baseline ? described(baseline_place(*command.baseline)) : std::string();
  const Verdict verdict_told =
      verdict({.table_file = table.file,
               .threshold = command.threshold,
               .fail_at_threshold = command.fail_at_threshold,
               .at_or_above = findings.at_or_above(),
               .against = comparison ? std::optional(comparison->counts()) : std::nullopt,
               .text_after = text_after,
               .language = command.language,
               .baseline = baseline_told,
               .baseline_language = baseline ? baseline->language : std::nullopt});
  if (!warning_text.empty() || !verdict_told.told.empty()) {
    tell_verdict(warning_text, verdict_told.told, may_block(run.streams->identity(STDERR_FILENO)),
                 Place{.role = command.warnings ? "warnings" : "verdict",
                       .file = "standard error",
                       .standard_stream = true});
  }
  check_interrupt();
  return verdict_told.status;
}

// Writes help or version text (`what`) to standard output, unless that was closed.
void show(const StandardStreams& streams, const std::string& what, std::string_view text) {
  if (streams.closed(STDOUT_FILENO)) {
    throw Refusal("cannot write " + what + ": standard output is closed");
  }
  FdSink(STDOUT_FILENO, may_block(streams.identity(STDOUT_FILENO)),
         Place{.role = what, .file = "standard output", .standard_stream = true})
      .write(text);
}

}  // namespace

int run_command_line(int argc, const char* const* argv) {
  Ending ending;
  {
    CommandLineRun run;
    try {
      run.signals = catch_interrupts();
      run.streams.emplace();
      parse_command_line(argc, argv, run.command);
      switch (run.command.action) {
        case CommandLine::Action::help:
          show(*run.streams, "help", help_text());
          ending.status = exit_complete;
          break;
        case CommandLine::Action::version:
          show(*run.streams, "version", version_text);
          ending.status = exit_complete;
          break;
        case CommandLine::Action::report:
          ending.status = make_report(run);
          break;
      }
    } catch (...) {
      ending = handle_failure(run.signals.broken_pipe_ignored);
    }
    // A run that ended early removes its temporary files; one that leaves a file behind fails,
    // naming it, whatever ended it (an interrupt or a reader gone are then told by that failure).
    try {
      run.outputs.discard();
    } catch (...) {
      const bool ending_by_signal = ending.signal != 0;
      ending = handle_failure(run.signals.broken_pipe_ignored);
      if (ending_by_signal) ending.signal = 0;
    }
  }
  // Every file is closed by now: the signal finds nothing left to clean up.
  if (ending.signal != 0) end_by_signal(ending.signal);
  return ending.status;
}

}  // namespace vorndal
