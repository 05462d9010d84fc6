#include "command_line/options.h"

#include <getopt.h>

#include <algorithm>
#include <limits>
#include <span>

#include "command_line/command_failures.h"
#include "run/output_table.h"
#include "text/letter_case.h"

namespace vorndal {

namespace {

// What an option does; an output's option is `output` with the output's place in the table.
enum class Effect {
  threshold,
  language,
  output,
  baseline,
  fail_at_threshold,
  warnings,
  help,
  version
};

struct OptionRow {
  std::string_view long_name;
  char short_name = 0;          // 0: none
  std::string_view value = {};  // "N", "FILE": the option takes a value; empty: none
  std::string_view help = {};   // lines of at most 54 columns, LF-separated
  Effect effect = Effect::help;
  std::size_t output = 0;  // for `Effect::output`: its place in output_kinds()
};

// The options in the order --help lists them: the threshold and the language, the outputs, then
// the rest.
std::vector<OptionRow> option_table() {
  std::vector<OptionRow> rows = {
      {.long_name = "threshold",
       .short_name = 't',
       .value = "N",
       .help = "the complexity threshold, a number of 0 or more (default 20)",
       .effect = Effect::threshold},
      {.long_name = "language",
       .short_name = 'l',
       .value = "LANG",
       .help = "c or ada, in any letter case (default c)",
       .effect = Effect::language},
  };
  const std::span<const OutputKind> kinds = output_kinds();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    rows.push_back({.long_name = kinds[i].option,
                    .short_name = kinds[i].short_option,
                    .value = "FILE",
                    .help = kinds[i].help,
                    .effect = Effect::output,
                    .output = i});
  }
  const std::vector<OptionRow> rest = {
      {.long_name = "baseline",
       .value = "FILE",
       .help = "compare the routine rows with FILE, the JSON summary of an\n"
               "earlier run: only new and worse rows count below",
       .effect = Effect::baseline},
      {.long_name = "fail-at-threshold",
       .help = "exit with 3 when the report holds a routine row (with a\n"
               "baseline, a new or worse one), and say how many",
       .effect = Effect::fail_at_threshold},
      {.long_name = "warnings",
       .short_name = 'w',
       .help = "tell each such routine row on standard error",
       .effect = Effect::warnings},
      {.long_name = "help", .help = "show this text and exit", .effect = Effect::help},
      {.long_name = "version", .help = "show the version and exit", .effect = Effect::version},
  };
  rows.insert(rows.end(), rest.begin(), rest.end());
  return rows;
}

// getopt_long's value for the row at `index`: its short name, or a value out of the range of
// characters for a row with none, and for a short option that takes no value (so that an argument
// given to its long form is told as one it does not allow).
constexpr int long_only_base = 256;
int option_value(const OptionRow& row, std::size_t index) {
  if (row.short_name != 0 && !row.value.empty()) return row.short_name;
  return long_only_base + static_cast<int>(index);
}

const std::string standard_output = "-";

constexpr std::string_view usage_head =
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
    "With a TABLE (- for standard input), it asks nothing and reads the options:\n";

constexpr std::string_view usage_tail =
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

// The characters before an option's help on its line.
constexpr std::size_t help_column = 25;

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

// The threshold `text`, given with `option` (as written: "-t", "--threshold"): a whole number of
// 0 or more. Throws BadOptionValue naming the option.
Integer threshold_value(const std::string& option, const std::string& text) {
  using Problem = BadOptionValue::Problem;
  const auto bad = [&](Problem problem) {
    return BadOptionValue(option, "threshold", text, problem);
  };
  Integer threshold = 0;
  try {
    threshold = to_whole_integer(text);
  } catch (const NothingToRead&) {
    throw bad(Problem::not_a_number);  // empty or blank: not understood, as any value not a number
  } catch (const BadNumber& number) {
    if (!number.out_of_range()) throw bad(Problem::not_a_number);
    const std::size_t first = text.find_first_not_of(" \t");
    throw bad(first != std::string::npos && text[first] == '-' ? Problem::negative
                                                               : Problem::too_large);
  }
  if (threshold < 0) throw bad(Problem::negative);
  return threshold;
}

// Refuses two outputs on standard output, and a table and a baseline both on standard input.
void refuse_shared_standard_streams(const CommandLine& command) {
  const std::span<const OutputKind> kinds = output_kinds();
  for (std::size_t first = 0; first < kinds.size(); ++first) {
    if (command.outputs[first] != standard_output) continue;
    for (std::size_t second = first + 1; second < kinds.size(); ++second) {
      if (command.outputs[second] != standard_output) continue;
      throw UsageError("the " + std::string(kinds[first].role) + " and the " +
                       std::string(kinds[second].role) + " cannot both go to standard output");
    }
  }
  if (command.table == "-" && command.baseline == "-") {
    throw UsageError("the table and the baseline cannot both come from standard input");
  }
}

}  // namespace

const std::optional<std::string>& CommandLine::output(std::string_view role) const {
  static const std::optional<std::string> none;
  const std::span<const OutputKind> kinds = output_kinds();
  for (std::size_t i = 0; i < kinds.size() && i < outputs.size(); ++i) {
    if (kinds[i].role == role) return outputs[i];
  }
  return none;
}

void parse_command_line(int argc, const char* const* argv, CommandLine& command) {
  const std::vector<OptionRow> rows = option_table();
  std::string short_options = ":";  // ':' first: a missing argument returns ':'
  std::vector<option> long_options;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const OptionRow& row = rows[i];
    if (row.short_name != 0) {
      short_options += row.short_name;
      if (!row.value.empty()) short_options += ':';
    }
    long_options.push_back({row.long_name.data(),
                            row.value.empty() ? no_argument : required_argument, nullptr,
                            option_value(row, i)});
  }
  long_options.push_back({nullptr, 0, nullptr, 0});

  command.outputs.assign(output_kinds().size(), std::nullopt);
  command.outputs[0] = standard_output;  // the report
  // An output whose long option took the next argument as its file, for the hint when the table
  // operand is then missing.
  constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
  std::size_t taken_apart_output = none;
  // The threshold option as written, for a diagnostic of its value.
  std::string threshold_option = "--threshold";

  // getopt_long reorders the argument list it is given; it gets a copy, and never writes the text.
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(const_cast<char*>(argv[i]));
  arguments.push_back(nullptr);
  opterr = 0;
  optind = 0;  // a fresh scan, also when parsed before in this process

  for (;;) {
    const int option_char =
        ::getopt_long(argc, arguments.data(), short_options.c_str(), long_options.data(), nullptr);
    if (option_char == -1) break;
    const char* const written = arguments[optind - 1];
    if (option_char == ':') {
      throw UsageError("option " + quoted(written_option(written, optopt)) +
                       " requires an argument");
    }
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const OptionRow& each) {
      return option_value(each, static_cast<std::size_t>(&each - rows.data())) == option_char ||
             (each.short_name != 0 && each.short_name == option_char);
    });
    if (option_char == '?' || row == rows.end()) {
      if (optopt >= long_only_base) {
        throw UsageError("option " + quoted(written_option(written, optopt)) +
                         " doesn't allow an argument");
      }
      if (optopt == 0) throw UsageError("unrecognized option " + quoted(written));
      throw UsageError("unrecognized option " +
                       quoted(std::string("-") + static_cast<char>(optopt)));
    }
    // An option's value given apart is the argument after it, and the option the one before.
    const bool taken_apart = optarg != nullptr && optarg == written && optind >= 2;
    const std::string option =
        written_option(taken_apart ? arguments[optind - 2] : written, option_char);
    switch (row->effect) {
      case Effect::threshold:
        command.threshold_text = optarg;
        threshold_option = option;
        break;
      case Effect::language:
        command.language = language_named(optarg);
        break;
      case Effect::output:
        command.outputs[row->output] = file_name(optarg, option);
        if (row->short_name == 0) {
          if (taken_apart) {
            taken_apart_output = row->output;
          } else if (taken_apart_output == row->output) {
            taken_apart_output = none;
          }
        }
        break;
      case Effect::baseline:
        command.baseline = optarg;
        break;
      case Effect::fail_at_threshold:
        command.fail_at_threshold = true;
        break;
      case Effect::warnings:
        command.warnings = true;
        break;
      case Effect::help:
        command.action = CommandLine::Action::help;
        return;
      case Effect::version:
        command.action = CommandLine::Action::version;
        return;
    }
  }
  if (optind == argc && taken_apart_output != none) {
    const OutputKind& kind = output_kinds()[taken_apart_output];
    const std::string option = "--" + std::string(kind.option);
    throw UsageError("missing table operand: " + quoted(*command.outputs[taken_apart_output]) +
                     " was taken as the " + std::string(kind.role) + "'s file; " + option +
                     " takes its file with '=' (" + option + "=FILE)");
  }
  if (optind == argc) throw UsageError("missing table operand");
  if (argc - optind > 1) throw UsageError("extra operand " + quoted(arguments[optind + 1]));
  command.table = arguments[optind];
  refuse_shared_standard_streams(command);

  command.threshold = threshold_value(threshold_option, command.threshold_text);
}

std::string help_text() {
  std::string text(usage_head);
  for (const OptionRow& row : option_table()) {
    std::string head = "      --";
    if (row.short_name != 0) {
      head[2] = '-';
      head[3] = row.short_name;
      head[4] = ',';
    }
    head += row.long_name;
    if (!row.value.empty()) {
      head += '=';
      head += row.value;
    }
    std::string_view help = row.help;
    text += head;
    if (head.size() >= help_column) {
      text += '\n';
      head.clear();
    }
    bool first = true;
    while (!help.empty() || first) {
      const std::size_t end = help.find('\n');
      const std::string_view line = help.substr(0, end);
      text += std::string(first ? help_column - head.size() : help_column, ' ');
      text += line;
      text += '\n';
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
      first = false;
    }
  }
  text += usage_tail;
  return text;
}

}  // namespace vorndal
