#pragma once
// Runs the built tool as a user would: in a directory of its own, with the standard input and
// output an invocation names, and tells what it showed, what it wrote to standard error and how it
// ended.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fixtures.h"  // the tables the runs start from

namespace vorndal::testing {

/// A fresh directory, removed with all it holds when the holder goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  /// Writes `bytes` to the file `name` in this directory.
  void put(const std::string& name, const std::string& bytes) const;
  /// The bytes of file `name`, or nothing when it does not exist.
  std::optional<std::string> get(const std::string& name) const;
  /// The names of the files in this directory and their bytes.
  std::map<std::string, std::string> files() const;

 private:
  std::filesystem::path path_;
};

/// Where standard output goes when no file of the directory is named for it.
enum class Console { captured, full_disk, closed_pipe };

/// How the tool is started: its arguments, its standard input and output, PATH and signals.
struct Invocation {
  /// After the program name; none: the dialogue.
  std::vector<std::string> arguments = {};
  /// The bytes on standard input, unless `input_file`, `input_fd` or `terminal` is set.
  std::string input = "";
  /// When set, this file of the directory is standard input.
  std::string input_file = "";
  /// When set, standard output appends to this file of the directory (and `console` stays empty).
  std::string output_file = "";
  /// PATH.
  std::string path_variable = "";
  /// Standard output when no `output_file` is named: kept in `RunResult::console`, a full disk, or
  /// a pipe whose reader is gone.
  Console console = Console::captured;
  /// SIGINT blocked and raised before the exec, so that it is pending when the tool starts.
  bool interrupt_pending = false;
  /// When set, standard input is this descriptor (a pipe the test feeds).
  int input_fd = -1;
  /// When set, the tool runs in a session of its own with this terminal as its controlling
  /// terminal and as all three standard streams.
  std::string terminal = "";
  /// Descriptors the tool starts with in place of those set up above, as `>>log`, `2>log` or
  /// `>(...)` give them: the tool's number, and the test's descriptor (a pipe the test reads, a
  /// log it appends to) it is a copy of.
  std::map<int, int> descriptors = {};
  /// Descriptors closed when the tool starts, as `>&-` leaves them.
  std::vector<int> closed = {};
  /// Signals ignored when the tool starts, as nohup or a shell's background job leaves them.
  std::vector<int> ignored_signals = {};
  /// Variables added to its environment ("NAME=value").
  std::vector<std::string> environment = {};
  /// When set, the tool runs in a mount namespace of its own whose /dev is a fresh, empty file
  /// system holding only copies of `null`, `zero`, `full`, `random` and `urandom` and the links
  /// `stdin`, `stdout`, `stderr` and `fd`, as the machine has them: whatever the run renames,
  /// creates or removes in /dev, /dev/stdout itself included, changes that copy only, gone when
  /// the run ends. Every run whose arguments name a file of /dev or a descriptor (`/fd/`) must set
  /// it (`run_tool` throws `std::invalid_argument` otherwise), and so must one that reaches them
  /// through a link. Where no such namespace can be made (`private_dev_available`), the tool is
  /// not started and the run ends with status 127.
  bool private_dev = false;
  /// When set, this program is started in place of the tool (with the same `arguments` after the
  /// name `vorndal-filter`), for the tests of the runner itself.
  std::string program = "";
  /// When set, the tool runs as this user, with the group of the same number and no other groups,
  /// as `setpriv --reuid=N --regid=N --clear-groups` starts it: for a test run as root.
  std::optional<unsigned> user = std::nullopt;
};

struct RunResult {
  std::string console;  // standard output
  std::string errors;   // standard error
  int status = -1;      // exit status, or -1 when a signal ended the tool
  int signal = 0;       // the signal that ended the tool, or 0
};

/// Runs the tool in `dir` as `invocation` says and waits for it to end. Throws
/// `std::invalid_argument` when an argument names a file of /dev or a descriptor and the
/// invocation does not ask for `private_dev`.
RunResult run_tool(const ScratchDir& dir, const Invocation& invocation);

/// True when runs can have a /dev of their own (`Invocation::private_dev`): as root, where mount
/// namespaces may be made. Found once, by making one in a child process.
bool private_dev_available();

/// True when `invocation` can be run here: it needs no private /dev, or one can be made. A test
/// skips the cases that cannot, rather than run them against the machine's /dev.
bool can_run_here(const Invocation& invocation);

/// The tool started in `dir` as `invocation` says and left running, for the tests that make it
/// wait or send it signals.
class StartedTool {
 public:
  /// Starts the tool; throws as `run_tool` does.
  StartedTool(const ScratchDir& dir, const Invocation& invocation);
  StartedTool(const StartedTool&) = delete;
  StartedTool& operator=(const StartedTool&) = delete;
  /// Kills and reaps a tool still running.
  ~StartedTool();

  /// Sends `sig` to the tool.
  void send(int sig) const;
  /// Waits up to `limit` for the tool to end: how it ended, or nothing while it still runs.
  std::optional<RunResult> finish(std::chrono::milliseconds limit);

 private:
  ScratchDir io_;
  pid_t pid_ = -1;
};

/// The report the dialogue writes for `table` with these answers, or a note of how the dialogue
/// ended when it wrote none.
std::string dialogue_report(const std::string& table, const std::string& threshold,
                            const std::string& language);

/// What the console shows before the first answer is read.
std::string banner_text();
/// The console of a run that asked `asked` questions, ending with the failure message if `failed`.
std::string transcript(int asked, bool failed);

/// Writes `bytes` to the pipe `fd`, waits until the tool has read them all (up to five seconds),
/// then a little longer, so that it has handled them and waits for more. False when the write
/// fails.
bool send_and_wait(int fd, const std::string& bytes);

/// True when the file system under `dir` tells names apart by letter case, so that `a.tbl` and
/// `A.TBL` can stand side by side.
bool distinguishes_letter_case(const ScratchDir& dir);

}  // namespace vorndal::testing
