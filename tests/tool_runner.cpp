#include "tool_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vorndal::testing {

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

ScratchDir::ScratchDir() {
  std::string name = (fs::temp_directory_path() / "vorndal_testXXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = name;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchDir::put(const std::string& name, const std::string& bytes) const {
  fs::create_directories((path_ / name).parent_path());
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::optional<std::string> ScratchDir::get(const std::string& name) const {
  if (!fs::exists(fs::symlink_status(path_ / name))) return std::nullopt;
  return read_file(path_ / name);
}

std::map<std::string, std::string> ScratchDir::files() const {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(path_)) {
    if (entry.is_regular_file()) found[entry.path().filename().string()] = read_file(entry.path());
  }
  return found;
}

RunResult run_tool(const ScratchDir& dir, const std::string& input,
                   const std::string& path_variable, Console console, const std::string& argument) {
  // Everything goes through files outside the directory, so that the tool sees only its own.
  ScratchDir io;
  io.put("in", input);
  const std::string in = (io.path() / "in").string();
  const std::string out = (io.path() / "out").string();
  const std::string err = (io.path() / "err").string();
  int closed_pipe[2] = {-1, -1};
  if (console == Console::closed_pipe && ::pipe(closed_pipe) != 0) throw std::runtime_error("pipe");

  const pid_t child = ::fork();
  if (child == 0) {
    const int in_fd = ::open(in.c_str(), O_RDONLY);
    int out_fd = -1;
    switch (console) {
      case Console::captured:
        out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
      case Console::full_disk:
        out_fd = ::open("/dev/full", O_WRONLY);
        break;
      case Console::closed_pipe:
        ::close(closed_pipe[0]);
        out_fd = closed_pipe[1];
        break;
    }
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    ::setenv("PATH", path_variable.c_str(), 1);
    if (argument.empty()) {
      ::execl(VORNDAL_TOOL, "vorndal-filter", nullptr);
    } else {
      ::execl(VORNDAL_TOOL, "vorndal-filter", argument.c_str(), nullptr);
    }
    ::_exit(127);
  }
  if (console == Console::closed_pipe) {
    ::close(closed_pipe[0]);
    ::close(closed_pipe[1]);
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  RunResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.console = io.get("out").value_or("");
  result.errors = *io.get("err");
  return result;
}

RunResult run_tool_with(const ScratchDir& dir, const Invocation& invocation) {
  ScratchDir io;
  io.put("in", invocation.input);
  const std::string in = invocation.input_file.empty()
                             ? (io.path() / "in").string()
                             : (dir.path() / invocation.input_file).string();
  const std::string out = invocation.output_file.empty()
                              ? (io.path() / "out").string()
                              : (dir.path() / invocation.output_file).string();
  const std::string err = (io.path() / "err").string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("vorndal-filter"));
  for (const std::string& argument : invocation.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int in_fd = ::open(in.c_str(), O_RDONLY);
    const int out_fd = invocation.output_file.empty()
                           ? ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                           : ::open(out.c_str(), O_WRONLY | O_APPEND);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    ::setenv("PATH", "", 1);
    ::execv(VORNDAL_TOOL, argv.data());
    ::_exit(127);
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  RunResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  if (invocation.output_file.empty()) result.console = io.get("out").value_or("");
  result.errors = io.get("err").value_or("");
  return result;
}

std::string banner_text() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "\r\n";
  text +=
      "    Tool to parse the VORNDAL output files for all routines\r\n"
      "    with cyclomatic complexities >= a chosen threshold,    \r\n"
      "    printing the filename and full tabular metrics for such\r\n"
      "    routines to another output file.     \r\n"
      "\r\n\r\n";
  return text;
}

std::string transcript(int asked, bool failed) {
  static const char* const prompts[] = {
      "Enter VORNDAL table file name ==>  ",
      "Enter name for output file    ==>  ",
      "Enter complexity threshold (e.g., 20)    ==>  ",
      "Please identify source language (C or Ada)  ==>  ",
  };
  std::string text = banner_text();
  for (int i = 0; i < asked; ++i) text += std::string(i > 0 ? "\r\n" : "") + prompts[i];
  if (failed)
    text += "\r\n\r\n  Sorry.  Probable file access problem.  Check file names.\r\n\r\n\r\n";
  return text;
}

int wait_for(pid_t child) {
  for (int i = 0; i < 1000; ++i) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return -2;
}

pid_t start_tool_reading(const ScratchDir& dir, const std::vector<std::string>& arguments,
                         int input_fd) {
  std::vector<char*> argv = {const_cast<char*>("vorndal-filter")};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::dup2(input_fd, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(VORNDAL_TOOL, argv.data());
    ::_exit(127);
  }
  return child;
}

bool send_and_wait(int fd, const std::string& bytes) {
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return false;
  for (int waiting = 1, i = 0; waiting > 0 && i < 500; ++i) {
    ::ioctl(fd, FIONREAD, &waiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time to scan and wait for more
  return true;
}

std::string fixture(const std::string& name) {
  return read_file(fs::path(VORNDAL_FIXTURES) / name);
}

namespace {

// Starts the tool in `dir` with the answers, standard output and standard error in files of `io`,
// SIGINT pending at the start if `interrupt_pending`.
pid_t start_tool(const ScratchDir& dir, const ScratchDir& io, const std::string& input,
                 bool interrupt_pending) {
  io.put("in", input);
  const std::string in = (io.path() / "in").string();
  const std::string out = (io.path() / "out").string();
  const std::string err = (io.path() / "err").string();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child != 0) return child;
  const int in_fd = ::open(in.c_str(), O_RDONLY);
  const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in_fd < 0 || out_fd < 0 || err_fd < 0 || ::chdir(dir.path().c_str()) != 0 ||
      ::dup2(in_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0 ||
      ::setenv("PATH", "", 1) != 0) {
    ::_exit(127);
  }
  if (interrupt_pending) {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    if (::signal(SIGINT, SIG_DFL) == SIG_ERR ||
        ::sigprocmask(SIG_BLOCK, &interrupt, nullptr) != 0 || ::raise(SIGINT) != 0) {
      ::_exit(127);
    }
  }
  ::execl(VORNDAL_TOOL, "vorndal-filter", nullptr);
  ::_exit(127);
}

RunResult result_of(int wait_status, const ScratchDir& io) {
  RunResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.console = io.get("out").value_or("");
  result.errors = io.get("err").value_or("");
  return result;
}

}  // namespace

bool distinguishes_letter_case(const ScratchDir& dir) {
  dir.put("letter_case_probe", "");
  const bool distinguishes = !fs::exists(dir.path() / "LETTER_CASE_PROBE");
  fs::remove(dir.path() / "letter_case_probe");
  return distinguishes;
}

RunResult run_tool_interrupt_pending(const ScratchDir& dir, const std::string& input) {
  ScratchDir io;
  const pid_t child = start_tool(dir, io, input, true);
  int wait_status = 0;
  if (::waitpid(child, &wait_status, 0) != child) throw std::runtime_error("waitpid");
  return result_of(wait_status, io);
}

StartedTool::StartedTool(const ScratchDir& dir, const std::string& input)
    : pid_(start_tool(dir, io_, input, false)) {}

StartedTool::~StartedTool() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void StartedTool::send(int sig) const {
  if (pid_ > 0 && ::kill(pid_, sig) != 0) throw std::runtime_error("kill");
}

std::optional<RunResult> StartedTool::finish(std::chrono::milliseconds limit) {
  using namespace std::chrono_literals;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int wait_status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &wait_status, WNOHANG) == pid_) {
      pid_ = -1;
      return result_of(wait_status, io_);
    }
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

}  // namespace vorndal::testing
