#include "command_line/command_line.h"

#include <getopt.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/command_failures.h"
#include "command_line/replaced_file.h"
#include "command_line/standard_streams.h"
#include "filter/profile.h"
#include "filter/table_checks.h"
#include "filter/table_filter.h"
#include "report/baseline.h"
#include "report/comparison.h"
#include "report/findings_sink.h"
#include "report/routine_record.h"
#include "report/run_findings.h"
#include "report/text_report.h"
#include "run/exit_status.h"
#include "run/output_table.h"
#include "run/protected_files.h"
#include "run/report_run.h"
#include "text/byte_stream.h"
#include "text/file_descriptor.h"
#include "text/integer_text.h"
#include "text/interrupts.h"
#include "text/letter_case.h"
#include "text/line_source.h"

#ifndef VORNDAL_VERSION
#define VORNDAL_VERSION "unknown"
#endif

namespace vorndal {

namespace {

constexpr std::size_t output_capacity = std::size_t{64} * 1024;
// A baseline is read in pieces of this size.
constexpr std::size_t baseline_block = std::size_t{64} * 1024;

constexpr std::string_view help_text =
    "Usage: vorndal-filter\n"
    "  or:  vorndal-filter [OPTION]... TABLE\n"
    "\n"
    "Reads a VORNDAL table file and writes a report of its source-file lines, the routine\n"
    "rows whose cyclomatic complexity is at or above a threshold, and a complexity profile\n"
    "of all routines.\n"
    "\n"
    "With no arguments, it asks four questions on the console:\n"
    "  1. the table file name (looked for in the current directory, then along PATH;\n"
    "     STI: reads the table from standard input after the fourth answer)\n"
    "  2. the report file name (nothing typed: a temporary report, removed at the end)\n"
    "  3. the complexity threshold, a number of 0 or more\n"
    "  4. the source language, C or Ada\n"
    "\n"
    "With a TABLE (- for standard input), it asks nothing and reads the options:\n"
    "  -t, --threshold=N      the complexity threshold, a number of 0 or more (default 20)\n"
    "  -l, --language=LANG    c or ada, in any letter case (default c)\n"
    "  -o, --output=FILE      the report file (- or none: standard output); a file is\n"
    "                         replaced only once the report is complete\n"
    "      --json=FILE        also write a JSON summary of the report to FILE (- for\n"
    "                         standard output, unless the report goes there)\n"
    "      --html=FILE        also write an HTML page of the report, with the profile\n"
    "                         as a chart, to FILE (- for standard output, unless\n"
    "                         another output goes there)\n"
    "      --baseline=FILE    compare the routine rows with FILE, the JSON summary of an\n"
    "                         earlier run: only new and worse rows count below\n"
    "      --fail-at-threshold\n"
    "                         exit with 3 when the report holds a routine row (with a\n"
    "                         baseline, a new or worse one), and say how many\n"
    "  -w, --warnings         tell each such routine row on standard error\n"
    "      --help             show this text and exit\n"
    "      --version          show the version and exit\n"
    "Names are taken as given: no PATH search, no change of letter case. A name that\n"
    "leads to one of the process's descriptors (/dev/stdout, /dev/fd/N) is written\n"
    "through it, as a redirection would write it. Every failure is told in one line\n"
    "on standard error; a usage error adds a second, which points here.\n"
    "\n"
    "Exit status: 0 complete report, 1 interrupted, 2 failure.\n"
    "The command line also exits with 2 for a usage error, and with 3 in place of 0\n"
    "under --fail-at-threshold. Interrupted by SIGINT, SIGTERM or SIGHUP, it cleans\n"
    "up and ends by that same signal; a reader that goes away ends it by SIGPIPE.\n"
    "\n"
    "Example: keep the report and the summary, and fail when a routine reaches 15:\n"
    "  vorndal-filter --fail-at-threshold -t 15 -o app.rpt --json=app.json app.tbl\n";

constexpr std::string_view version_text = "vorndal-filter " VORNDAL_VERSION
                                          "\n"
                                          "Copyright (C) 2026 the vorndal-filter authors\n"
                                          "License MIT: <https://opensource.org/licenses/MIT>\n";

constexpr std::string_view help_hint = "Try 'vorndal-filter --help' for more information.";

// Values of the long options, out of the range of characters: those with no short form, and
// --warnings, so that an argument given to it is told as one it does not allow.
enum LongOnly : int {
  json_option = 256,
  fail_option,
  help_option,
  version_option,
  baseline_option,
  warnings_option,
  html_option
};

constexpr char short_options[] = ":t:l:o:w";  // ':' first: a missing argument returns ':'
constexpr option long_options[] = {
    {"threshold", required_argument, nullptr, 't'},
    {"language", required_argument, nullptr, 'l'},
    {"output", required_argument, nullptr, 'o'},
    {"json", required_argument, nullptr, json_option},
    {"html", required_argument, nullptr, html_option},
    {"fail-at-threshold", no_argument, nullptr, fail_option},
    {"warnings", no_argument, nullptr, warnings_option},
    {"baseline", required_argument, nullptr, baseline_option},
    {"help", no_argument, nullptr, help_option},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
};

// What the arguments ask for.
struct CommandLine {
  enum class Action { report, help, version } action = Action::report;
  std::string table;
  std::string report = "-";
  std::optional<std::string> summary;
  std::optional<std::string> page;
  std::string threshold_text = "20";
  Integer threshold = 20;
  SourceLanguage language = SourceLanguage::c;
  bool fail_at_threshold = false;
  bool summary_taken_apart = false;  // --json took the next argument as its file
  bool warnings = false;
  std::optional<std::string> baseline;
};

constexpr std::string_view standard_output_name = "standard output";
constexpr std::string_view standard_error_name = "standard error";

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

// How a run ends: with its exit status, or, once everything is cleaned up, by a signal.
struct Ending {
  int status = exit_failed;
  int signal = 0;  // none
};

// The outputs the arguments ask for, in the order they are written and put in place: the report,
// then the summary and the page.
std::vector<OutputRequest> requested_outputs(const CommandLine& command) {
  std::vector<OutputRequest> outputs = {{.role = "report", .name = command.report}};
  if (command.summary) outputs.push_back({.role = "summary", .name = *command.summary});
  if (command.page) outputs.push_back({.role = "page", .name = *command.page});
  return outputs;
}

// The option as it was written, for a diagnostic: "--output" (without "=...") or "-o".
std::string written_option(const char* argument, int option_char) {
  const std::string_view written = argument;
  if (written.starts_with("--")) return std::string(written.substr(0, written.find('=')));
  return std::string("-") + static_cast<char>(option_char);
}

SourceLanguage language_named(std::string_view name) {
  if (equal_ignoring_case(name, "c")) return SourceLanguage::c;
  if (equal_ignoring_case(name, "ada")) return SourceLanguage::ada;
  throw UsageError("language " + quoted(name) + " is neither c nor ada");
}

// The name `option` (as written, "-o", "--json") was given: never empty.
const char* file_name(const char* name, const std::string& option) {
  if (*name == '\0') throw UsageError("empty file name for option " + quoted(option));
  return name;
}

// Reads the arguments into `command` with getopt_long, which takes options after the operand too;
// `--` ends the options. Throws UsageError; a threshold that is not wholly a number throws what
// `to_whole_integer` throws, with the text it was given left in `command`.
void parse_command_line(int argc, const char* const* argv, CommandLine& command) {
  // getopt_long reorders the argument list it is given; it gets a copy, and never writes the text.
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(const_cast<char*>(argv[i]));
  arguments.push_back(nullptr);
  opterr = 0;
  optind = 0;  // a fresh scan, also when parsed before in this process

  for (;;) {
    const int option_char =
        ::getopt_long(argc, arguments.data(), short_options, long_options, nullptr);
    if (option_char == -1) break;
    const char* const written = arguments[optind - 1];
    // An option's value given apart is the argument after it, and the option the one before.
    const bool taken_apart = optarg != nullptr && optarg == written && optind >= 2;
    const std::string option =
        written_option(taken_apart ? arguments[optind - 2] : written, option_char);
    switch (option_char) {
      case 't':
        command.threshold_text = optarg;
        break;
      case 'l':
        command.language = language_named(optarg);
        break;
      case 'o':
        command.report = file_name(optarg, option);
        break;
      case json_option:
        command.summary = file_name(optarg, option);
        command.summary_taken_apart = taken_apart;
        break;
      case html_option:
        command.page = file_name(optarg, option);
        break;
      case fail_option:
        command.fail_at_threshold = true;
        break;
      case 'w':
      case warnings_option:
        command.warnings = true;
        break;
      case baseline_option:
        command.baseline = optarg;
        break;
      case help_option:
        command.action = CommandLine::Action::help;
        return;
      case version_option:
        command.action = CommandLine::Action::version;
        return;
      case ':':
        throw UsageError("option " + quoted(written_option(written, optopt)) +
                         " requires an argument");
      default:
        if (optopt >= json_option) {
          throw UsageError("option " + quoted(written_option(written, optopt)) +
                           " doesn't allow an argument");
        }
        if (optopt == 0) throw UsageError("unrecognized option " + quoted(written));
        throw UsageError("unrecognized option " +
                         quoted(std::string("-") + static_cast<char>(optopt)));
    }
  }
  if (optind == argc && command.summary_taken_apart) {
    throw UsageError("missing table operand: " + quoted(*command.summary) +
                     " was taken as the summary's file; --json takes its file with '=' "
                     "(--json=FILE)");
  }
  if (optind == argc) throw UsageError("missing table operand");
  if (argc - optind > 1) throw UsageError("extra operand " + quoted(arguments[optind + 1]));
  command.table = arguments[optind];
  if (command.report == "-" && command.summary == "-") {
    throw UsageError("the report and the summary cannot both go to standard output");
  }
  if (command.page == "-" && (command.report == "-" || command.summary == "-")) {
    throw UsageError(std::string("the ") + (command.report == "-" ? "report" : "summary") +
                     " and the page cannot both go to standard output");
  }
  if (command.table == "-" && command.baseline == "-") {
    throw UsageError("the table and the baseline cannot both come from standard input");
  }

  command.threshold = to_whole_integer(command.threshold_text);
  if (command.threshold < 0) {
    throw Refusal("threshold " + quoted(command.threshold_text) + " is negative");
  }
}

std::string table_description(const CommandLine& command) {
  return command.table == "-" ? "table on standard input" : "table " + quoted(command.table);
}

// The name failures concerning the table carry: as given, or "standard input".
std::string table_label(const CommandLine& command) {
  return command.table == "-" ? "standard input" : command.table;
}

// Opens the table as named, without waiting for the writer of a FIFO (signals are held off
// during an open), then lets reads wait as usual, and sets `identity` to the table's. Returns a
// closed File for standard input, whose identity is `standard_input`.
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

// The name failures concerning the baseline carry, and how diagnostics name it.
std::string baseline_label(const std::string& name) {
  return name == "-" ? "standard input" : name;
}

std::string baseline_description(const std::string& name) {
  return name == "-" ? "baseline on standard input" : "baseline " + quoted(name);
}

// Reads the baseline the command names, whole, and checks that this run can be compared with it,
// before the table is opened and any output is created, so that a refusal leaves every file as it
// was. Nothing without --baseline. Sets `file_identity` to a named baseline's, so that no output
// replaces it. Throws Refusal, BadBaseline and what reading throws.
std::optional<Baseline> read_baseline_file(const CommandLine& command,
                                           const FileIdentity& standard_input,
                                           FileIdentity& file_identity) {
  if (!command.baseline) return std::nullopt;
  const std::string& name = *command.baseline;
  const std::string label = baseline_label(name);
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
  Baseline baseline = read_baseline(text, label);
  check_baseline_threshold(baseline, command.threshold);
  return baseline;
}

// Tells the warnings of -w: one line for each row the gate counts, in the form compilers use, so
// that editors and CI annotators can jump to it: "t.tbl:6: warning: parse_expr (parser.c) has
// complexity 14, threshold 10", and against a baseline what the row had there ("baseline 12") or
// that it is new.
class WarningLines final : public FindingsSink {
 public:
  WarningLines(std::string table, Integer threshold)
      : table_(std::move(table)), threshold_(", threshold " + std::to_string(threshold)) {}

  void row(const FoundRow& row) override;
  void finish(const RunFacts& /*facts*/) override {}
  const std::string& text() const { return text_; }

 private:
  std::string table_;
  std::string threshold_;
  std::string text_;
};

int tell_verdict(const CommandLine& command, std::uint64_t at_or_above,
                 const Comparison* comparison, const std::string& warnings,
                 std::optional<std::uint64_t> text_after);

// The report, then the summary and the page: everything written before anything is put in place,
// so that a run that fails anywhere before leaves every existing file as it was; the outputs are
// then put in place together (see OutputFiles).
int make_report(CommandLineRun& run) {
  const CommandLine& command = run.command;
  // Where each output lands is found before the table is opened, so that a name such as /dev/fd/3
  // means the descriptor the tool was given, never one the run has opened.
  const std::vector<OutputTarget> targets =
      locate_outputs(requested_outputs(command), *run.streams);
  const FileIdentity& standard_input = run.streams->identity(STDIN_FILENO);
  FileIdentity baseline_identity;
  const std::optional<Baseline> baseline =
      read_baseline_file(command, standard_input, baseline_identity);
  FileIdentity table_identity;
  run.table_file = open_table(command, standard_input, table_identity);

  const ProtectedFiles protected_files{
      .table = table_identity, .standard_input = standard_input, .baseline = baseline_identity};
  run.outputs.open(targets, protected_files, output_capacity);
  run.report = run.outputs.find("report");

  // Each structured output asked for is a findings sink over its file, made from its row of the
  // output table; the warnings are one more.
  struct Structured {
    ReplacedFile* file;
    std::unique_ptr<FindingsSink> sink;
  };
  std::vector<Structured> structured;
  std::vector<FindingsSink*> sinks;
  bool files = false;
  for (const OutputKind& kind : output_kinds()) {
    if (kind.make_sink == nullptr) continue;
    ReplacedFile* const file = run.outputs.find(kind.role);
    if (file == nullptr) continue;
    const auto target = std::find_if(targets.begin(), targets.end(),
                                     [&](const OutputTarget& t) { return t.role == kind.role; });
    structured.push_back({.file = file, .sink = kind.make_sink(file->output(), target->label)});
    sinks.push_back(structured.back().sink.get());
    files = files || kind.needs_files;
  }
  std::optional<WarningLines> warnings;
  if (command.warnings) {
    warnings.emplace(table_label(command), command.threshold);
    sinks.push_back(&*warnings);
  }
  std::optional<Comparison> comparison;
  if (baseline) comparison.emplace(*baseline, command.threshold);

  RunFindings findings(sinks, files, comparison ? &*comparison : nullptr);
  // The outputs, the threshold gate and a comparison need the findings; a run that asks for none
  // of them pays nothing.
  RunFindings* const observer =
      !sinks.empty() || command.fail_at_threshold || comparison ? &findings : nullptr;
  const std::string label = table_label(command);
  TableChecks checks(label);
  std::optional<std::uint64_t> text_after;
  const ReportSettings settings{
      .threshold = command.threshold, .language = command.language, .title_name = command.table};
  {
    FdStream table_bytes(run.table_file.is_open() ? run.table_file.fd() : STDIN_FILENO,
                         may_block(table_identity), label);
    LineSource table(table_bytes, table_block, label);
    write_report(table, run.report->output(), settings, run.line_buffer, run.profile, checks,
                 observer);
    // The scan reads nothing past the stop line; what follows is looked at only to warn of it.
    if (checks.stop_line_at()) text_after = table.line_of_text_after();
  }
  findings.tell_gone();
  run.report->finish();
  const Comparison* const compared = comparison ? &*comparison : nullptr;
  const RunFacts facts = run_facts(settings, VORNDAL_VERSION, run.profile, findings, compared);
  for (Structured& output : structured) {
    output.sink->finish(facts);
    output.file->finish();
  }
  // The table is closed before anything is renamed, so that a failure there leaves every
  // existing file as it was.
  run.table_file.close(table_label(command));
  run.outputs.put_in_place();
  return tell_verdict(command, findings.at_or_above(), compared,
                      warnings ? warnings->text() : std::string(), text_after);
}

// Writes help or version text (`what`) to standard output, unless that was closed.
void show(const StandardStreams& streams, const std::string& what, std::string_view text) {
  if (streams.closed(STDOUT_FILENO)) {
    throw Refusal("cannot write " + what + ": standard output is closed");
  }
  FdSink(STDOUT_FILENO, may_block(streams.identity(STDOUT_FILENO)),
         std::string(standard_output_name))
      .write(text);
}

// Writes `text` (whole lines) to standard error; `tell` writes one diagnostic (and, for a usage
// error, the hint on the line after it) there.
// The run has failed already; should standard error's identity not be read, the lines are written
// all the same, as to a file that may block, which gives the same bytes: there is nowhere else to
// tell that failure.
void tell_text(const std::string& text) {
  try {
    bool blocks = true;
    try {
      blocks = may_block(standard_identity(STDERR_FILENO, standard_error_name));
    } catch (const Failure&) {
      // As said above.
    }
    FdSink(STDERR_FILENO, blocks, std::string(standard_error_name)).write(text);
  } catch (...) {
    // Standard error itself is gone; the exit status still tells.
  }
}

void tell(const std::string& diagnostic) {
  tell_text("vorndal-filter: " + diagnostic + "\n");
}

// "threshold 'abc' is not a number", "complexity field '1E5' is more than 32767".
std::string number_problem(const std::string& what, const std::string& text, bool out_of_range) {
  const std::string subject = what + " " + quoted(text);
  if (!out_of_range) return subject + " is not a number";
  const std::size_t first = text.find_first_not_of(" \t");
  if (first != std::string::npos && text[first] == '-') return subject + " is negative";
  return subject + " is more than " + std::to_string(std::numeric_limits<Integer>::max());
}

// "big.tbl: ", "big.tbl:37: ": the place a failure names before what it says; nothing when it
// concerns no file.
std::string place_prefix(const Place& place) {
  if (place.file.empty()) return "";
  if (place.line == 0) return place.file + ": ";
  return place.file + ":" + std::to_string(place.line) + ": ";
}

// "1 routine", "4 routines".
std::string routines(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " routine" : " routines");
}

// The routine rows the gate counts: every one at or above the threshold or, against a baseline,
// the new and the worse ones.
bool gate_counts(const RowComparison* comparison) {
  if (comparison == nullptr) return true;
  return comparison->change == Change::new_routine || comparison->change == Change::worse;
}

void WarningLines::row(const FoundRow& row) {
  const RowComparison* const comparison = row.comparison();
  if (!gate_counts(comparison)) return;
  text_ += place_prefix({.file = table_, .line = row.line()});
  text_ += "warning: ";
  text_ += row.routine();
  if (const std::optional<SourceFileName>& file = row.source_file()) {
    text_ += " (" + file->file;
    if (!file->ext.empty()) text_ += "." + file->ext;
    text_ += ')';
  }
  text_ += " has complexity " + std::to_string(row.complexity()) + threshold_;
  if (comparison) {
    const std::optional<Integer> before = comparison->baseline_complexity;
    text_ += before ? ", baseline " + std::to_string(*before) : ", new against the baseline";
  }
  text_ += '\n';
}

// The gate's line once it trips: "4 routines at or above 10" and, against a baseline, how many of
// them are new and how many worse.
std::string gate_line(const CommandLine& command, std::uint64_t counted,
                      const Comparison* comparison) {
  std::string line = routines(counted) + " at or above " + std::to_string(command.threshold);
  if (comparison) {
    line +=
        " new or worse than the baseline: " + std::to_string(comparison->counts().new_routines) +
        " new, " + std::to_string(comparison->counts().worse) + " worse";
  }
  return line;
}

// Tells, once the run is complete and everything is in place, the warnings (-w's rows, in table
// order, then text after the stop line at `text_after`) and the gate's line when it trips, and
// returns the exit status.
int tell_verdict(const CommandLine& command, std::uint64_t at_or_above,
                 const Comparison* comparison, const std::string& warnings,
                 std::optional<std::uint64_t> text_after) {
  std::string told = warnings;
  if (text_after) {
    told += "vorndal-filter: " + place_prefix({.file = table_label(command), .line = *text_after}) +
            "warning: text after the TOTALS line is not read\n";
  }
  const std::uint64_t counted =
      comparison ? comparison->counts().new_routines + comparison->counts().worse : at_or_above;
  const bool trips = command.fail_at_threshold && counted > 0;
  if (trips) told += "vorndal-filter: " + gate_line(command, counted, comparison) + "\n";
  if (!told.empty()) tell_text(told);
  return trips ? exit_at_threshold : exit_complete;
}

// How a diagnostic names the output a failure's file is, from the name the failure carries:
// "report 'out.rpt'", "summary on standard output", "page 'ex.html'"; nothing when the file is no
// output.
std::optional<std::string> output_named(const CommandLine& command, const std::string& file) {
  for (const OutputRequest& output : requested_outputs(command)) {
    if (file == output_label(output.name)) return output_description(output.role, output.name);
  }
  return std::nullopt;
}

// How a diagnostic names the input a failure's file is, from the name the failure carries:
// "table 'big.tbl'", "baseline on standard input"; nothing when the file is no input.
std::optional<std::string> input_named(const CommandLine& command, const std::string& file) {
  if (file == table_label(command)) return table_description(command);
  if (command.baseline && file == baseline_label(*command.baseline)) {
    return baseline_description(*command.baseline);
  }
  return std::nullopt;
}

// The one handler: called from within a catch block, it turns the failure being handled into its
// diagnostic on standard error and returns how the run ends. It only words what the failure
// carries: the file it concerns, with the line for the table, and what went wrong. An interrupt
// ends the run by its signal, and so does a reader gone away (a write error EPIPE) by SIGPIPE,
// without a word, as the standard tools end; unless SIGPIPE was ignored when the tool started,
// which asks for the write error instead.
Ending handle_failure(const CommandLineRun& run) {
  const CommandLine& command = run.command;
  try {
    throw;
  } catch (const Interrupted& interrupted) {
    return Ending{.status = exit_interrupted, .signal = interrupted.signal()};
  } catch (const UsageError& usage) {
    tell(usage.diagnostic() + "\n" + std::string(help_hint));
  } catch (const Refusal& refusal) {
    tell(refusal.diagnostic());
  } catch (const NothingToRead&) {
    // A threshold option that is empty or blank: not understood, as any value not wholly a number.
    tell(number_problem("threshold", command.threshold_text, false) + "\n" +
         std::string(help_hint));
  } catch (const BadNumber& bad) {
    if (bad.place().line > 0) {
      tell(place_prefix(bad.place()) +
           number_problem("complexity field", bad.text(), bad.out_of_range()));
    } else if (!bad.out_of_range()) {
      tell(number_problem("threshold", command.threshold_text, false) + "\n" +
           std::string(help_hint));
    } else {
      tell(number_problem("threshold", command.threshold_text, true));
    }
  } catch (const CounterOverflow& overflow) {
    tell(place_prefix(overflow.place()) + "more than " + std::to_string(overflow.most()) +
         " routines to count");
  } catch (const BadBaseline& bad) {
    tell(baseline_diagnostic(bad));
  } catch (const ReadError& error) {
    if (const std::optional<std::string> input = input_named(command, error.place().file)) {
      tell(cannot("read " + *input, error.error_number()));
    } else {
      tell(place_prefix(error.place()) + error.what());
    }
  } catch (const WriteError& error) {
    if (error.error_number() == EPIPE && !run.signals.broken_pipe_ignored) {
      return Ending{.status = exit_failed, .signal = SIGPIPE};
    }
    // The inputs are never written: a write error placed at one is the failure of its close.
    if (const std::optional<std::string> output = output_named(command, error.place().file)) {
      tell(cannot("write " + *output, error.error_number()));
    } else if (const std::optional<std::string> input = input_named(command, error.place().file)) {
      tell(cannot("close " + *input, error.error_number()));
    } else {
      tell(place_prefix(error.place()) + error.what());
    }
  } catch (const Failure& failure) {
    tell(place_prefix(failure.place()) + failure.what());
  } catch (const std::exception& other) {
    tell(other.what());  // out of memory, for one: still a failure, never a crash
  }
  return Ending{.status = exit_failed};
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
          show(*run.streams, "help", help_text);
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
      ending = handle_failure(run);
    }
    // A run that ended early removes its temporary files; one that leaves a file behind fails,
    // naming it, whatever ended it.
    try {
      run.outputs.discard();
    } catch (...) {
      ending = handle_failure(run);
    }
  }
  // Every file is closed by now: the signal finds nothing left to clean up.
  if (ending.signal != 0) end_by_signal(ending.signal);
  return ending.status;
}

}  // namespace vorndal
