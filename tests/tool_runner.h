#pragma once
// Runs the built tool as a user would: in a directory of its own, answers on standard input, and
// tells what it showed, what it wrote to standard error and how it ended.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

enum class Console { captured, full_disk, closed_pipe };

struct RunResult {
  std::string console;  // standard output
  std::string errors;   // standard error
  int status = -1;      // exit status, or -1 when a signal ended the tool
};

/// Runs the tool in `dir` with `input` on standard input and PATH set to `path_variable`.
RunResult run_tool(const ScratchDir& dir, const std::string& input,
                   const std::string& path_variable = "", Console console = Console::captured,
                   const std::string& argument = "");

/// How the tool is started for the command line: its arguments and its standard input and output.
struct Invocation {
  std::vector<std::string> arguments;  // after the program name
  std::string input = "";              // the bytes on standard input, or
  std::string input_file = "";         // when set, this file of the directory as standard input
  std::string output_file = "";        // when set, standard output appends to this file of the
                                       // directory (and `console` stays empty)
};

/// Runs the tool in `dir` as `invocation` says, with an empty PATH.
RunResult run_tool_with(const ScratchDir& dir, const Invocation& invocation);

/// What the console shows before the first answer is read.
std::string banner_text();
/// The console of a run that asked `asked` questions, ending with the failure message if `failed`.
std::string transcript(int asked, bool failed);

/// Waits for the child's exit status, up to ten seconds; -1 when a signal ended it, -2 on timeout
/// (the child is then killed and reaped).
int wait_for(pid_t child);

/// Starts the tool in `dir` with `arguments` (none: the dialogue), standard input from `input_fd`,
/// standard output and standard error discarded, and leaves it running.
pid_t start_tool_reading(const ScratchDir& dir, const std::vector<std::string>& arguments,
                         int input_fd);

/// Writes `bytes` to the pipe `fd`, waits until the tool has read them all (up to five seconds),
/// then a little longer, so that it has handled them and waits for more. False when the write
/// fails.
bool send_and_wait(int fd, const std::string& bytes);

/// The bytes of a file of the test fixtures.
std::string fixture(const std::string& name);

/// True when the file system under `dir` tells names apart by letter case, so that `a.tbl` and
/// `A.TBL` can stand side by side.
bool distinguishes_letter_case(const ScratchDir& dir);

/// Runs the tool as run_tool does (every file regular), but with SIGINT already pending when it
/// starts: blocked and raised in the child before the exec, which keeps it pending.
RunResult run_tool_interrupt_pending(const ScratchDir& dir, const std::string& input);

/// The tool started in `dir` as run_tool starts it and left running, for the tests that make it
/// wait: answers from a regular file, standard output and standard error into files.
class StartedTool {
 public:
  StartedTool(const ScratchDir& dir, const std::string& input);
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

}  // namespace vorndal::testing
