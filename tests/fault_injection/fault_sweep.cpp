// The fault sweep: runs the tool on the example table, spread over several read blocks, once to
// count its system calls, then once for every call of every kind with each error that call can
// realistically meet, made to fail once or from then on by the preloaded fault-injection library.
// Every run must end as a run of the tool may end: with its exit status, never a signal or a hang;
// with nothing but the report and its own messages written; the table and other people's files
// untouched; and no report left that is not a true prefix of the complete one. Prints the cases per
// call kind; exits 1 when any case does not hold, naming it so that it can be run by hand.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tool_runner.h"

namespace vorndal::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto run_time_limit = 20s;

// -- what is swept --

enum class Front { dialogue, command_line };
enum class Report { named, temporary, link_to_table, standard_output };

struct Scenario {
  const char* what;
  Front front;
  Report report;
  std::vector<std::string> arguments = {};  // after the program name; none for the dialogue
  std::string answers = "";                 // standard input
  int complete_status = 0;                  // the status of a complete report (3 with the gate)
  std::string complete_errors = "";         // standard error of a complete run: the gate's lines
  bool over_earlier = false;                // a named report (and summary) replaces an earlier one
  bool summary = false;                     // a summary is written beside the report
  bool page = false;                        // a page is written beside the report and the summary
  bool markdown = false;                    // and a Markdown summary beside the page
  bool fails = false;  // the run fails without a fault: a report over the table, a bad threshold
  bool summary_link_to_table = false;  // --json names a hard link to the table
};

const Scenario scenarios[] = {
    {.what = "dialogue, named report",
     .front = Front::dialogue,
     .report = Report::named,
     .answers = "EXAMPLE.TBL\nR.RPT\n10\nC\n"},
    {.what = "dialogue, named report over an earlier one",
     .front = Front::dialogue,
     .report = Report::named,
     .answers = "EXAMPLE.TBL\nR.RPT\n10\nC\n",
     .over_earlier = true},
    {.what = "dialogue, report typed in other letters over an earlier one",
     .front = Front::dialogue,
     .report = Report::named,
     .answers = "EXAMPLE.TBL\nr.rpt\n10\nC\n",
     .over_earlier = true},
    {.what = "dialogue, temporary report",
     .front = Front::dialogue,
     .report = Report::temporary,
     .answers = "EXAMPLE.TBL\n\n10\nC\n"},
    {.what = "dialogue, temporary report, threshold abc",
     .front = Front::dialogue,
     .report = Report::temporary,
     .answers = "EXAMPLE.TBL\n\nabc\nC\n",
     .fails = true},
    {.what = "dialogue, report a link to the table",
     .front = Front::dialogue,
     .report = Report::link_to_table,
     .answers = "EXAMPLE.TBL\nLINK.RPT\n10\nC\n",
     .fails = true},
    {.what = "command line, report named with -o",
     .front = Front::command_line,
     .report = Report::named,
     .arguments = {"-t", "10", "-o", "R.RPT", "EXAMPLE.TBL"},
     .over_earlier = true},
    {.what = "command line, report and summary over earlier ones",
     .front = Front::command_line,
     .report = Report::named,
     .arguments = {"-t", "10", "-o", "R.RPT", "--json=S.JSON", "EXAMPLE.TBL"},
     .over_earlier = true,
     .summary = true},
    {.what = "command line, report, summary, page and Markdown summary over earlier ones",
     .front = Front::command_line,
     .report = Report::named,
     .arguments = {"-t", "10", "-o", "R.RPT", "--json=S.JSON", "--html=P.HTML", "--markdown=M.MD",
                   "EXAMPLE.TBL"},
     .over_earlier = true,
     .summary = true,
     .page = true,
     .markdown = true},
    {.what = "command line, report on standard output",
     .front = Front::command_line,
     .report = Report::standard_output,
     .arguments = {"--threshold=10", "--fail-at-threshold", "EXAMPLE.TBL"},
     .complete_status = 3,
     .complete_errors = "vorndal-filter: 4 routines at or above 10\n"},
    {.what = "command line, against a baseline, with the gate and its warnings",
     .front = Front::command_line,
     .report = Report::named,
     .arguments = {"-t", "10", "-o", "R.RPT", "--baseline=BASE.JSON", "--fail-at-threshold", "-w",
                   "EXAMPLE.TBL"},
     .complete_status = 3,
     .complete_errors = "EXAMPLE.TBL:6: warning: parse_expr (parser.c) has complexity 14, "
                        "threshold 10, baseline 12\n"
                        "vorndal-filter: 1 routine at or above 10 new or worse than the baseline: "
                        "0 new, 1 worse\n",
     .over_earlier = true},
    {.what = "command line, -o a link to the table",
     .front = Front::command_line,
     .report = Report::link_to_table,
     .arguments = {"-t10", "--output", "LINK.RPT", "EXAMPLE.TBL"},
     .fails = true},
    {.what = "command line, --json a hard link to the table",
     .front = Front::command_line,
     .report = Report::named,
     .arguments = {"-t10", "-o", "R.RPT", "--json=LINK.JSON", "EXAMPLE.TBL"},
     .over_earlier = true,
     .fails = true,
     .summary_link_to_table = true},
};

// The errors each kind of call is swept with. A short transfer is "short"; errors that only say
// "try again" are made once, the others also from then on. The tool takes the `absorbed` ones in
// its stride (it transfers the rest, retries, or has nothing to lose): with one of them the run
// must end exactly as without a fault.
struct CallErrors {
  const char* kind;
  std::vector<const char*> errors;
  std::vector<const char*> absorbed = {};
};

const CallErrors call_errors[] = {
    {.kind = "open", .errors = {"ENOSPC", "EIO", "EINTR", "ENOMEM", "EMFILE"}},
    {.kind = "read",
     .errors = {"EIO", "EINTR", "EAGAIN", "short"},
     .absorbed = {"EINTR", "EAGAIN", "short"}},
    {.kind = "write",
     .errors = {"ENOSPC", "EIO", "EINTR", "EAGAIN", "short"},
     .absorbed = {"EINTR", "EAGAIN", "short"}},
    // After EINTR the descriptor is closed all the same.
    {.kind = "close", .errors = {"EIO", "EINTR", "ENOSPC"}, .absorbed = {"EINTR"}},
    {.kind = "fstat", .errors = {"EIO", "ENOMEM"}},
    {.kind = "lstat", .errors = {"EIO", "ENOMEM"}},
    {.kind = "stat", .errors = {"EIO", "ENOMEM"}},
    {.kind = "ftruncate", .errors = {"EIO", "EINTR"}},
    {.kind = "unlink", .errors = {"EIO", "EINTR", "EBUSY"}, .absorbed = {"EINTR"}},
    // Changing the status flags fails only for a bad request; what is swept is that a failure is
    // noticed at all.
    {.kind = "fcntl", .errors = {"EINTR", "ENOMEM"}},
    // A wait that fails leaves the read or write that follows to tell.
    {.kind = "ppoll", .errors = {"EINTR", "ENOMEM"}, .absorbed = {"EINTR", "ENOMEM"}},
    {.kind = "poll", .errors = {"EINTR", "ENOMEM"}},
    {.kind = "opendir", .errors = {"ENOMEM", "EMFILE"}},
    {.kind = "readdir", .errors = {"EIO"}},
    {.kind = "closedir", .errors = {"EIO"}, .absorbed = {"EIO"}},  // a listing, read already
    {.kind = "rename", .errors = {"EIO", "ENOSPC", "EXDEV"}},
    {.kind = "readlink", .errors = {"EIO", "ENOMEM"}},
    {.kind = "link", .errors = {"EIO", "ENOSPC", "EXDEV"}},
    {.kind = "mkstemp", .errors = {"ENOSPC", "EIO", "EMFILE"}},
    {.kind = "fchmod", .errors = {"EIO", "EPERM"}},
    {.kind = "fsync", .errors = {"EIO", "ENOSPC"}},
    {.kind = "dup", .errors = {"EMFILE"}},
    // A lock another run holds (EAGAIN) is tried again after a pause; a file system without locks
    // is written unlocked.
    {.kind = "flock",
     .errors = {"EINTR", "EAGAIN", "ENOLCK", "EOPNOTSUPP", "ENOMEM"},
     .absorbed = {"EINTR", "EAGAIN", "ENOLCK", "EOPNOTSUPP"}},
    // Whether the user may write an output there already, asked before any file is made.
    {.kind = "access", .errors = {"EIO", "ENOMEM", "EACCES"}},
};

bool transient(std::string_view error) {
  return error == "EINTR" || error == "EAGAIN";
}

// A failure of this call, short of one the tool absorbs, must fail a run that would otherwise be
// complete: a close of the table or of a report, and the fsync of a replaced report, lose nothing
// on disk that the sweep would see, but the report they concern cannot be trusted.
bool must_fail_the_run(const std::string& kind, std::string_view error) {
  return (kind == "close" && !transient(error)) || kind == "fsync";
}

struct Fault {
  std::string kind;
  unsigned long at = 0;
  std::string error;
  bool always = false;
};

struct Outcome;

struct Case {
  const Scenario* scenario;
  std::optional<Fault> fault = std::nullopt;  // none: the counting run
  const Outcome* must_match = nullptr;        // for a fault absorbed: the run without it
};

std::string describe(const Case& c) {
  std::string text = c.scenario->what;
  if (!c.fault) return text + ", no fault";
  return text + ": VORNDAL_FAULT_CALL=" + c.fault->kind +
         " VORNDAL_FAULT_AT=" + std::to_string(c.fault->at) +
         " VORNDAL_FAULT_ERROR=" + c.fault->error +
         " VORNDAL_FAULT_REPEAT=" + (c.fault->always ? "always" : "once");
}

// -- one run --

const std::string table_name = "EXAMPLE.TBL";
// The example table with empty lines before its stop line, which the scan drops, so that the
// report stays the example's while the table spans three read blocks and is read ahead.
const std::string table_bytes = [] {
  std::string bytes = fixture(table_name);
  const std::size_t stop = bytes.rfind("  TOTALS");
  std::string padding;
  for (std::size_t i = 0; i < 300'000; ++i) padding += "\r\n";
  return bytes.insert(stop, padding);
}();
const std::string report_name = "R.RPT";
const std::string link_name = "LINK.RPT";
const std::string summary_link_name = "LINK.JSON";
const std::map<std::string, std::string> others_files = {
    {"TEMP00$$.$$$", "someone else's temporary report\r\n"},
    {"TEMPAB$$.$$$", "another one's\r\n"},
};
const std::string summary_name = "S.JSON";
// The baseline of the scenario that compares: the example's rows, parse_expr at 12 where the table
// has 14.
const std::string baseline_name = "BASE.JSON";
const std::string baseline_bytes =
    "{\"version\": 2, \"threshold\": 10, \"rows\": [\n"
    " {\"line\": 6, \"file\": \"parser\", \"ext\": \"c\", \"routine\": \"parse_expr\", "
    "\"complexity\": 12},\n"
    " {\"line\": 8, \"file\": \"parser\", \"ext\": \"c\", \"routine\": \"parse_stmt\", "
    "\"complexity\": 57},\n"
    " {\"line\": 10, \"file\": \"lexer\", \"ext\": \"c\", \"routine\": \"next_token\", "
    "\"complexity\": 123},\n"
    " {\"line\": 12, \"file\": \"lexer\", \"ext\": \"c\", \"routine\": \"read_ident\", "
    "\"complexity\": 10}]}\n";
// Earlier outputs longer than the complete ones, so that a new output written over one without
// emptying it first shows the old one's tail.
const std::string earlier_report = [] {
  std::string bytes;
  for (int i = 1; i <= 64; ++i) bytes += "an earlier report, line " + std::string(76, '-') + "\r\n";
  return bytes;
}();
const std::string earlier_summary =
    "{\"an earlier summary\": \"" + std::string(4000, '-') + "\"}\n";
const std::string page_name = "P.HTML";
const std::string earlier_page = "<p>an earlier page</p>\n" + std::string(20000, '-') + "\n";
const std::string markdown_name = "M.MD";
const std::string earlier_markdown =
    "an earlier Markdown summary\n" + std::string(3000, '-') + "\n";

struct Outcome {
  bool hung = false;
  int signal = 0;   // the signal that ended the tool, if one did
  int status = -1;  // the exit status otherwise
  std::string output;
  std::string errors;
  std::string log;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Lays out the directory a run starts in.
void prepare(const ScratchDir& dir, const Scenario& scenario) {
  write_file(dir.path() / table_name, table_bytes);
  for (const auto& [name, bytes] : others_files) write_file(dir.path() / name, bytes);
  write_file(dir.path() / baseline_name, baseline_bytes);
  if (scenario.report == Report::link_to_table) {
    fs::create_symlink(table_name, dir.path() / link_name);
  }
  if (scenario.summary_link_to_table) {
    fs::create_hard_link(dir.path() / table_name, dir.path() / summary_link_name);
  }
  if (scenario.over_earlier) {
    write_file(dir.path() / report_name, earlier_report);
    if (scenario.summary) write_file(dir.path() / summary_name, earlier_summary);
    if (scenario.page) write_file(dir.path() / page_name, earlier_page);
    if (scenario.markdown) write_file(dir.path() / markdown_name, earlier_markdown);
  }
}

// Starts the tool in `dir` and collects what it wrote, killing it when it outlives the limit.
Outcome run(const ScratchDir& dir, const Case& c) {
  const ScratchDir io;
  const std::string answers = (io.path() / "in").string();
  const std::string errors = (io.path() / "err").string();
  const std::string log = (io.path() / "log").string();
  write_file(answers, c.scenario->answers);

  std::vector<std::string> arguments = {"vorndal-filter"};
  arguments.insert(arguments.end(), c.scenario->arguments.begin(), c.scenario->arguments.end());
  std::vector<std::string> environment = {
      "PATH=",
      "LD_PRELOAD=" VORNDAL_FAULT_LIBRARY,
      "VORNDAL_FAULT_LOG=" + log,
  };
  if (c.fault) {
    environment.push_back("VORNDAL_FAULT_CALL=" + c.fault->kind);
    environment.push_back("VORNDAL_FAULT_AT=" + std::to_string(c.fault->at));
    environment.push_back("VORNDAL_FAULT_ERROR=" + c.fault->error);
    environment.push_back(std::string("VORNDAL_FAULT_REPEAT=") +
                          (c.fault->always ? "always" : "once"));
  }
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Every descriptor is close-on-exec, so that no other run's tool holds this one's pipe open.
  const int in_fd = ::open(answers.c_str(), O_RDONLY | O_CLOEXEC);
  const int err_fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int output_pipe[2] = {-1, -1};
  if (in_fd < 0 || err_fd < 0 || ::pipe2(output_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot set up a run: ") + std::strerror(errno));
  }
  const pid_t child = ::fork();
  if (child == 0) {
    if (::dup2(in_fd, 0) < 0 || ::dup2(output_pipe[1], 1) < 0 || ::dup2(err_fd, 2) < 0 ||
        ::chdir(dir.path().c_str()) != 0) {
      ::_exit(126);
    }
    ::execve(VORNDAL_TOOL, argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in_fd);
  ::close(err_fd);
  ::close(output_pipe[1]);
  if (child < 0) {
    ::close(output_pipe[0]);
    throw std::runtime_error("fork failed");
  }

  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + run_time_limit;
  const auto time_left_ms = [&] {
    const auto left = deadline - std::chrono::steady_clock::now();
    return std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
  };
  int wait_status = 0;
  bool reaped = false;
  for (bool open = true; open;) {
    pollfd ready{output_pipe[0], POLLIN, 0};
    const long left = time_left_ms();
    if (left == 0) break;
    if (::poll(&ready, 1, static_cast<int>(std::min<long>(left, 100))) <= 0) continue;
    char bytes[4096];
    const ssize_t got = ::read(output_pipe[0], bytes, sizeof bytes);
    if (got > 0) {
      outcome.output.append(bytes, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      open = false;
    }
  }
  ::close(output_pipe[0]);
  while (!reaped && time_left_ms() > 0) {
    reaped = ::waitpid(child, &wait_status, WNOHANG) == child;
    if (!reaped) std::this_thread::sleep_for(5ms);
  }
  if (!reaped) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &wait_status, 0);
    outcome.hung = true;
  } else if (WIFSIGNALED(wait_status)) {
    outcome.signal = WTERMSIG(wait_status);
  } else {
    outcome.status = WEXITSTATUS(wait_status);
  }
  outcome.errors = read_file(errors);
  outcome.log = read_file(log);
  return outcome;
}

// -- what must hold --

const std::string complete_report = fixture("EXAMPLE.RPT");
const std::string failure_message =
    "\r\n\r\n  Sorry.  Probable file access problem.  Check file names.\r\n\r\n\r\n";

bool is_prefix(std::string_view piece, std::string_view of) {
  return piece.size() <= of.size() && of.substr(0, piece.size()) == piece;
}

// The dialogue's console: some prefix of the complete dialogue, then, after a failure, some prefix
// of the failure message (a console that fails may take only part of it, or none).
bool console_holds(const std::string& console, int status) {
  const std::string dialogue = transcript(4, false);
  if (status == 0) return console == dialogue;
  for (std::size_t split = 0; split <= console.size(); ++split) {
    const std::string_view text(console);
    if (!is_prefix(text.substr(0, split), dialogue)) break;
    const std::string_view rest = text.substr(split);
    if (rest.empty() || (status == 2 && is_prefix(rest, failure_message))) return true;
  }
  return false;
}

// The names the library failed an unlink of, with an error that a retry would not mend.
std::set<std::string> failed_unlinks(const std::string& log) {
  std::set<std::string> names;
  std::istringstream lines(log);
  std::string word, kind, number, error, name;
  while (lines >> word) {
    if (word == "injected" && lines >> kind >> number >> error >> name && kind == "unlink" &&
        !transient(error)) {
      names.insert(name);
    }
    std::getline(lines, word);
  }
  return names;
}

// The directory's entries, symbolic links as links, with their bytes.
std::map<std::string, std::string> entries_of(const ScratchDir& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      entries[name] = read_file(entry.path());
    } else {
      entries[name] = "(not a regular file)";
    }
  }
  return entries;
}

bool temporary_name(const std::string& name) {
  return name.size() == 12 && name.compare(0, 4, "TEMP") == 0 && name.compare(6, 6, "$$.$$$") == 0;
}

// The calls of a run as the library counted them: phase ("before", "main", "after") and kind.
std::map<std::pair<std::string, std::string>, unsigned long> counts_of(const std::string& log) {
  std::map<std::pair<std::string, std::string>, unsigned long> counts;
  std::istringstream lines(log);
  std::string word, phase, kind;
  unsigned long count = 0;
  while (lines >> word) {
    if (word == "calls" && lines >> phase >> kind >> count) counts[{phase, kind}] = count;
    std::getline(lines, word);
  }
  return counts;
}

// The summary and the page of a run without a fault, for a scenario that writes them.
struct CompleteOutputs {
  std::string summary;
  std::string page;
  std::string markdown;
};

// What went wrong in a run, or nothing when everything held.
std::vector<std::string> violations(const Scenario& scenario, const Fault* fault,
                                    const Outcome& outcome, const ScratchDir& dir,
                                    const CompleteOutputs& complete_outputs) {
  std::vector<std::string> found;
  const auto fail = [&](std::string text) { found.push_back(std::move(text)); };
  if (outcome.hung) fail("no end within the time limit");
  if (outcome.signal != 0) fail("ended by signal " + std::to_string(outcome.signal));
  if (outcome.hung || outcome.signal != 0) return found;
  // Every call of the tool's own is made inside main, none in static constructors, destructors or
  // exit handlers, where no failure could be told.
  for (const auto& [key, count] : counts_of(outcome.log)) {
    if (key.first != "main") {
      fail(std::to_string(count) + " " + key.second + " calls " + key.first + " main");
    }
  }

  if (outcome.log.find("stored after fsync") != std::string::npos) {
    fail("bytes were stored after the fsync that was to make them safe");
  }

  const int status = outcome.status;
  const bool complete = status == scenario.complete_status;
  // A complete run whose gate's lines could not be written to standard error fails, its outputs in
  // place: standard error holds the lines that went, whole, then the failure's line, whole or cut.
  const bool verdict_unwritten = [&] {
    const std::string& told = outcome.errors;
    const std::string& lines = scenario.complete_errors;
    if (scenario.front != Front::command_line || status != 2 || lines.empty() || fault == nullptr ||
        fault->kind != "write") {
      return false;
    }
    // The report is in place already: the failure came after the renames.
    const std::string report =
        scenario.report == Report::standard_output ? outcome.output : entries_of(dir)[report_name];
    if (report != complete_report) return false;
    const std::string_view prefix = "vorndal-filter: ";
    for (std::size_t end = 0; end < lines.size(); end = lines.find('\n', end) + 1) {
      if (!told.starts_with(lines.substr(0, end))) break;
      const std::string_view rest = std::string_view(told).substr(end);
      const std::size_t line_end = rest.find('\n');
      if ((line_end == std::string_view::npos &&
           (rest.starts_with(prefix) || is_prefix(rest, prefix))) ||
          (rest.starts_with(prefix) && line_end == rest.size() - 1 &&
           rest.find(" on standard error: ") != std::string_view::npos)) {
        return true;
      }
    }
    return false;
  }();
  const bool outputs_complete = complete || verdict_unwritten;
  if (!complete && status != 1 && status != 2) fail("exit status " + std::to_string(status));
  if (scenario.fails && complete) fail("the run did not fail");
  if (fault != nullptr && must_fail_the_run(fault->kind, fault->error) && !scenario.fails &&
      status != 2) {
    fail("a failed " + fault->kind + " ends the run with status " + std::to_string(status));
  }

  if (scenario.front == Front::dialogue) {
    if (!outcome.errors.empty()) fail("standard error holds \"" + outcome.errors + "\"");
    if (!console_holds(outcome.output, status)) {
      fail("the console is not the dialogue: \"" + outcome.output + "\"");
    }
  } else {
    // A failure is told in one line, unless the writes that would tell it fail too.
    const std::string& told = outcome.errors;
    const std::string_view prefix = "vorndal-filter: ";
    const auto whole = [&](std::string_view text) {
      return text.starts_with(prefix) && text.size() > prefix.size() + 1 &&
             text.find('\n') == text.size() - 1;
    };
    const auto cut = [&](std::string_view text) {
      return fault != nullptr && fault->kind == "write" && text.find('\n') == std::string::npos &&
             (is_prefix(text, prefix) || text.starts_with(prefix));
    };
    // A complete run tells the gate's lines, unless the writes that would tell them fail.
    const bool gate_told =
        told == scenario.complete_errors ||
        (fault != nullptr && fault->kind == "write" && is_prefix(told, scenario.complete_errors));
    if (status == 2 && verdict_unwritten) {
      // What went of the gate's lines, whole lines, then the failure as far as it could be told.
    } else if (status == 2 ? !(whole(told) || cut(told)) : complete ? !gate_told : !told.empty()) {
      fail("standard error holds \"" + outcome.errors + "\"");
    }
    // Every call swept here concerns a file, which the diagnostic names before the call.
    if (fault != nullptr && told.starts_with(std::string(prefix) + fault->kind + ": ")) {
      fail("the diagnostic names no file: \"" + outcome.errors + "\"");
    }
    if (scenario.report == Report::standard_output) {
      if (outputs_complete ? outcome.output != complete_report
                           : !is_prefix(outcome.output, complete_report)) {
        fail("the report on standard output is neither complete nor a prefix");
      }
    } else if (!outcome.output.empty()) {
      fail("standard output holds \"" + outcome.output + "\"");
    }
  }

  std::map<std::string, std::string> entries = entries_of(dir);
  const auto take = [&](const std::string& name) -> std::optional<std::string> {
    const auto entry = entries.find(name);
    if (entry == entries.end()) return std::nullopt;
    std::string bytes = entry->second;
    entries.erase(entry);
    return bytes;
  };
  if (take(table_name) != table_bytes) fail("the table changed or went");
  if (take(baseline_name) != baseline_bytes) fail("the baseline changed or went");
  for (const auto& [name, bytes] : others_files) {
    if (take(name) != bytes) fail("someone else's " + name + " changed or went");
  }
  if (scenario.report == Report::link_to_table) {
    if (take(link_name) != "-> " + table_name) fail("the link to the table changed or went");
  }
  if (scenario.summary_link_to_table && take(summary_link_name) != table_bytes) {
    fail("the hard link to the table changed or went");
  }
  // The command line keeps each earlier output but the last under a temporary name while it puts
  // the outputs in place. A failed run leaves one there only when it could not be put back, or the
  // kept file could not be removed once every output was in place, and then names it.
  struct NamedOutput {
    const std::string& name;
    const std::string& complete_bytes;
    const std::string& earlier_bytes;
    std::string what;
  };
  std::vector<NamedOutput> outputs;
  if (scenario.report == Report::named) {
    outputs.push_back({report_name, complete_report, earlier_report, "report"});
  }
  if (scenario.summary) {
    outputs.push_back({summary_name, complete_outputs.summary, earlier_summary, "summary"});
  }
  if (scenario.page) outputs.push_back({page_name, complete_outputs.page, earlier_page, "page"});
  if (scenario.markdown) {
    outputs.push_back(
        {markdown_name, complete_outputs.markdown, earlier_markdown, "Markdown summary"});
  }
  std::set<std::string> kept;  // the outputs whose earlier file a failed run names and leaves
  if (scenario.front == Front::command_line && status == 2) {
    for (const NamedOutput& output : outputs) {
      for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry->first.starts_with("." + output.name + ".") &&
            entry->second == output.earlier_bytes &&
            outcome.errors.find("'./" + entry->first + "'") != std::string::npos) {
          kept.insert(output.name);
          entries.erase(entry);
          break;
        }
      }
    }
  }
  // Every output in place, with an earlier one still kept beside them, or with a directory that
  // could not be synced after the last rename, as the diagnostic says.
  const bool said_in_place = scenario.front == Front::command_line && status == 2 &&
                             outcome.errors.find("(every output is in place)") != std::string::npos;
  const bool all_in_place =
      (!kept.empty() || said_in_place) &&
      std::all_of(outputs.begin(), outputs.end(), [&](const NamedOutput& output) {
        const auto entry = entries.find(output.name);
        return entry != entries.end() && entry->second == output.complete_bytes;
      });
  // A new output stands, short of a complete run, only where its earlier one is kept.
  const auto may_be_new = [&](const std::string& name) {
    return all_in_place || kept.count(name) > 0;
  };
  if (scenario.report == Report::named) {
    const std::optional<std::string> report = take(report_name);
    if (scenario.front == Front::dialogue) {
      // Short of complete, the earlier report stays whole or is emptied before anything is added.
      const bool held = complete
                            ? report == complete_report
                            : (report ? is_prefix(*report, complete_report) ||
                                            (scenario.over_earlier && *report == earlier_report)
                                      : !scenario.over_earlier);
      if (!held) fail("the report is neither complete nor a prefix, nor the earlier one");
    } else if (outputs_complete ? report != complete_report
                                : report != earlier_report &&
                                      !(may_be_new(report_name) && report == complete_report)) {
      fail(outputs_complete ? "the report is not complete" : "the earlier report changed");
    }
  }
  const auto beside = [&](const std::string& name, const std::string& complete_bytes,
                          const std::string& earlier_bytes, const std::string& what) {
    const std::optional<std::string> bytes = take(name);
    const bool held = outputs_complete
                          ? bytes == complete_bytes
                          : bytes == earlier_bytes || (may_be_new(name) && bytes == complete_bytes);
    if (!held) {
      fail(outputs_complete ? "the " + what + " is not complete"
                            : "the earlier " + what + " changed");
    }
  };
  if (scenario.summary) {
    beside(summary_name, complete_outputs.summary, earlier_summary, "summary");
  }
  if (scenario.page) beside(page_name, complete_outputs.page, earlier_page, "page");
  if (scenario.markdown) {
    beside(markdown_name, complete_outputs.markdown, earlier_markdown, "Markdown summary");
  }
  // A temporary report stays only when every try at removing it failed and the run said so: a
  // removal that fails once is tried again.
  const std::set<std::string> unlink_failed = failed_unlinks(outcome.log);
  for (auto entry = entries.begin(); entry != entries.end();) {
    const bool excused =
        scenario.front == Front::dialogue && scenario.report == Report::temporary &&
        temporary_name(entry->first) && status == 2 && fault != nullptr && fault->always &&
        unlink_failed.count(entry->first) > 0 && is_prefix(entry->second, complete_report);
    if (!excused) {
      ++entry;
      continue;
    }
    entry = entries.erase(entry);
  }
  for (const auto& [name, bytes] : entries) fail("a file is left: " + name);
  return found;
}

// -- the sweep --

struct Result {
  std::size_t cases = 0;
  std::size_t held = 0;
  std::size_t untouched = 0;  // cases whose call went through: a one-byte "short" transfer
};

void print_result(const std::string& kind, const Result& result) {
  std::printf("  %-10s %5zu cases, %5zu held", kind.c_str(), result.cases, result.held);
  if (result.untouched > 0) std::printf(" (%zu made no fault)", result.untouched);
  std::printf("\n");
}

int sweep() {
  std::vector<Case> cases;
  std::vector<std::string> problems;
  std::map<const Scenario*, Outcome> unfaulted;
  std::map<const Scenario*, CompleteOutputs> completes;  // of the runs without a fault
  for (const Scenario& scenario : scenarios) {
    const ScratchDir dir;
    prepare(dir, scenario);
    const Case counting{.scenario = &scenario};
    const Outcome& outcome = unfaulted[&scenario] = run(dir, counting);
    CompleteOutputs& complete = completes[&scenario];
    if (scenario.summary) {
      complete.summary = read_file(dir.path() / summary_name);
      if (complete.summary.empty()) problems.push_back(describe(counting) + ": no summary");
    }
    if (scenario.page) {
      complete.page = read_file(dir.path() / page_name);
      if (!complete.page.ends_with("</html>\n")) {
        problems.push_back(describe(counting) + ": no complete page");
      }
    }
    if (scenario.markdown) {
      complete.markdown = read_file(dir.path() / markdown_name);
      if (complete.markdown.empty()) {
        problems.push_back(describe(counting) + ": no Markdown summary");
      }
    }
    for (const std::string& v : violations(scenario, nullptr, outcome, dir, complete)) {
      problems.push_back(describe(counting) + ": " + v);
    }
    if (outcome.status != (scenario.fails ? 2 : scenario.complete_status)) {
      problems.push_back(describe(counting) + ": the run without a fault ends with status " +
                         std::to_string(outcome.status));
    }
    // The command line refuses an output before it makes any file, so it has none to remove.
    if (scenario.front == Front::command_line && scenario.fails &&
        counts_of(outcome.log)[{"main", "unlink"}] > 0) {
      problems.push_back(describe(counting) + ": a file was made and removed before the refusal");
    }
    std::printf("%s: calls in main:", scenario.what);
    const auto counts = counts_of(outcome.log);
    if (counts.empty()) {
      problems.push_back(describe(counting) +
                         ": the library saw no calls (is the tool linked statically?)");
    }
    for (const auto& [key, count] : counts) {
      const auto& [phase, kind] = key;
      if (phase != "main") continue;  // a violation of its own, above
      std::printf(" %s %lu", kind.c_str(), count);
      const auto known = std::find_if(std::begin(call_errors), std::end(call_errors),
                                      [&](const CallErrors& e) { return kind == e.kind; });
      if (known == std::end(call_errors)) {
        problems.push_back("no errors are listed for the call kind " + kind);
        continue;
      }
      for (unsigned long at = 1; at <= count; ++at) {
        for (const std::string error : known->errors) {
          const bool absorbed = std::find(known->absorbed.begin(), known->absorbed.end(), error) !=
                                known->absorbed.end();
          for (const bool always : {false, true}) {
            if (always && transient(error)) continue;
            cases.push_back(
                {.scenario = &scenario,
                 .fault = Fault{.kind = kind, .at = at, .error = error, .always = always},
                 .must_match = absorbed ? &outcome : nullptr});
          }
        }
      }
    }
    std::printf("\n");
  }

  std::map<std::string, std::map<std::string, Result>> results;  // scenario, kind
  std::mutex guard;
  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    for (std::size_t i = next++; i < cases.size(); i = next++) {
      const Case& c = cases[i];
      std::vector<std::string> found;
      bool untouched = false;
      try {
        const ScratchDir dir;
        prepare(dir, *c.scenario);
        const Outcome outcome = run(dir, c);
        found = violations(*c.scenario, c.fault ? &*c.fault : nullptr, outcome, dir,
                           completes.at(c.scenario));
        if (c.must_match != nullptr &&
            (outcome.status != c.must_match->status || outcome.output != c.must_match->output ||
             outcome.errors != c.must_match->errors)) {
          found.push_back("the run does not end as without the fault: status " +
                          std::to_string(outcome.status) + ", standard error \"" + outcome.errors +
                          "\"");
        }
        untouched = outcome.log.find("injected ") == std::string::npos;
      } catch (const std::exception& e) {
        found.push_back(std::string("the sweep could not run it: ") + e.what());
      }
      const std::lock_guard<std::mutex> lock(guard);
      Result& result = results[c.scenario->what][c.fault->kind];
      ++result.cases;
      if (found.empty()) ++result.held;
      if (untouched) ++result.untouched;
      for (const std::string& v : found) problems.push_back(describe(c) + ": " + v);
    }
  };
  // The machine is shared: a few runs at a time.
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();

  std::map<std::string, Result> per_kind;
  std::size_t all_cases = 0, all_held = 0;
  for (const Scenario& scenario : scenarios) {
    std::printf("%s:\n", scenario.what);
    for (const auto& [kind, result] : results[scenario.what]) {
      print_result(kind, result);
      per_kind[kind].cases += result.cases;
      per_kind[kind].held += result.held;
      per_kind[kind].untouched += result.untouched;
    }
  }
  std::printf("all scenarios:\n");
  for (const auto& [kind, result] : per_kind) {
    print_result(kind, result);
    all_cases += result.cases;
    all_held += result.held;
  }
  std::printf("in all: %zu cases, %zu held\n", all_cases, all_held);
  if (problems.empty()) return 0;
  std::sort(problems.begin(), problems.end());
  std::printf("%zu problems:\n", problems.size());
  for (const std::string& p : problems) std::printf("  %s\n", p.c_str());
  return 1;
}

}  // namespace
}  // namespace vorndal::testing

int main() {
  try {
    return vorndal::testing::sweep();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fault_sweep: %s\n", e.what());
    return 1;
  }
}
