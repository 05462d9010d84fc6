#include "tool_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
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

// The devices a private /dev holds, copied from the machine's, and the links it holds.
constexpr const char* private_devices[] = {"/dev/null", "/dev/zero", "/dev/full", "/dev/random",
                                           "/dev/urandom"};
constexpr struct {
  const char* name;
  const char* target;
} private_links[] = {
    {.name = "/dev/stdin", .target = "/proc/self/fd/0"},
    {.name = "/dev/stdout", .target = "/proc/self/fd/1"},
    {.name = "/dev/stderr", .target = "/proc/self/fd/2"},
    {.name = "/dev/fd", .target = "/proc/self/fd"},
};

// In a child: moves it into a mount namespace of its own, where no mount reaches back to the
// machine's, and mounts there a fresh file system over /dev holding copies of the devices and
// links. System calls only, so that it can run between the fork and the exec. False when any
// step fails, or /dev is still the machine's afterwards: then nothing may run.
bool enter_private_dev() {
  struct stat machine_dev {};
  struct stat devices[std::size(private_devices)] = {};
  if (::stat("/dev", &machine_dev) != 0) return false;
  for (std::size_t i = 0; i < std::size(private_devices); ++i) {
    if (::stat(private_devices[i], &devices[i]) != 0 || !S_ISCHR(devices[i].st_mode)) return false;
  }
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("vorndal-dev", "/dev", "tmpfs", MS_NOSUID | MS_NOEXEC, "mode=0755,size=64k") != 0) {
    return false;
  }
  for (std::size_t i = 0; i < std::size(private_devices); ++i) {
    if (::mknod(private_devices[i], S_IFCHR | 0600, devices[i].st_rdev) != 0 ||
        ::chmod(private_devices[i], devices[i].st_mode & 07777) != 0) {
      return false;
    }
  }
  for (const auto& link : private_links) {
    if (::symlink(link.target, link.name) != 0) return false;
  }
  struct stat private_dev {};
  return ::stat("/dev", &private_dev) == 0 && private_dev.st_dev != machine_dev.st_dev;
}

// True when one of the arguments names a file of /dev or a descriptor, which a faulty run could
// replace.
bool names_machine_devices(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument.find("/dev/") != std::string::npos || argument.find("/fd/") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Everything the child needs, made before the fork, so that the child makes nothing but system
// calls until the exec.
struct ChildPlan {
  std::string in;   // standard input's file, unless the invocation gives a descriptor
  std::string out;  // standard output's file, when it goes to one
  std::string err;
  std::string directory;
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // this process's, with PATH as the invocation says
  std::vector<char*> argv;
  std::vector<char*> envp;
};

ChildPlan plan_child(const ScratchDir& dir, const ScratchDir& io, const Invocation& invocation) {
  ChildPlan plan;
  io.put("in", invocation.input);
  plan.in = invocation.input_file.empty() ? (io.path() / "in").string()
                                          : (dir.path() / invocation.input_file).string();
  plan.out = invocation.output_file.empty() ? (io.path() / "out").string()
                                            : (dir.path() / invocation.output_file).string();
  plan.err = (io.path() / "err").string();
  plan.directory = dir.path().string();
  plan.program = invocation.program.empty() ? VORNDAL_TOOL : invocation.program;
  plan.arguments.push_back("vorndal-filter");
  plan.arguments.insert(plan.arguments.end(), invocation.arguments.begin(),
                        invocation.arguments.end());
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!std::string_view(*variable).starts_with("PATH=")) plan.environment.push_back(*variable);
  }
  plan.environment.push_back("PATH=" + invocation.path_variable);
  plan.environment.insert(plan.environment.end(), invocation.environment.begin(),
                          invocation.environment.end());
  for (std::string& argument : plan.arguments) plan.argv.push_back(argument.data());
  plan.argv.push_back(nullptr);
  for (std::string& variable : plan.environment) plan.envp.push_back(variable.data());
  plan.envp.push_back(nullptr);
  return plan;
}

// In the child: gives it its three standard streams, its directory and its signals, and starts the
// tool. Never returns; exits 127 when any step fails.
[[noreturn]] void become_tool(const ChildPlan& plan, const Invocation& invocation,
                              const int (&closed_pipe)[2]) {
  // First, so that every file below is opened where the run will see it.
  if (invocation.private_dev && !enter_private_dev()) ::_exit(127);
  int in_fd = -1;
  int out_fd = -1;
  int err_fd = -1;
  if (!invocation.terminal.empty()) {
    if (::setsid() < 0) ::_exit(127);
    in_fd = out_fd = err_fd = ::open(invocation.terminal.c_str(), O_RDWR);
    if (in_fd < 0 || ::ioctl(in_fd, TIOCSCTTY, 0) != 0) ::_exit(127);
  } else {
    in_fd = invocation.input_fd >= 0 ? invocation.input_fd : ::open(plan.in.c_str(), O_RDONLY);
    if (!invocation.output_file.empty()) {
      out_fd = ::open(plan.out.c_str(), O_WRONLY | O_APPEND);
    } else {
      switch (invocation.console) {
        case Console::captured:
          out_fd = ::open(plan.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
          break;
        case Console::full_disk:
          out_fd = ::open("/dev/full", O_WRONLY);
          break;
        case Console::closed_pipe:
          out_fd = closed_pipe[1];
          break;
      }
    }
    err_fd = ::open(plan.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (in_fd < 0 || out_fd < 0 || err_fd < 0 || ::chdir(plan.directory.c_str()) != 0 ||
      ::dup2(in_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) {
    ::_exit(127);
  }
  // The tool starts with the three standard streams, as a shell gives them, and no copies of them.
  if (in_fd > 2) ::close(in_fd);
  if (out_fd > 2 && out_fd != in_fd) ::close(out_fd);
  if (err_fd > 2 && err_fd != in_fd && err_fd != out_fd) ::close(err_fd);
  for (const auto& [number, fd] : invocation.descriptors) {
    if (::dup2(fd, number) < 0) ::_exit(127);
  }
  for (const int number : invocation.closed) ::close(number);
  for (const int sig : invocation.ignored_signals) {
    if (::signal(sig, SIG_IGN) == SIG_ERR) ::_exit(127);
  }
  if (invocation.interrupt_pending) {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    if (::signal(SIGINT, SIG_DFL) == SIG_ERR ||
        ::sigprocmask(SIG_BLOCK, &interrupt, nullptr) != 0 || ::raise(SIGINT) != 0) {
      ::_exit(127);
    }
  }
  if (invocation.user && (::setgroups(0, nullptr) != 0 || ::setgid(*invocation.user) != 0 ||
                          ::setuid(*invocation.user) != 0)) {
    ::_exit(127);
  }
  ::execve(plan.program.c_str(), plan.argv.data(), plan.envp.data());
  ::_exit(127);
}

// Starts the tool in `dir` as `invocation` says, with its answers, standard output and standard
// error in files of `io`, outside the directory, so that the tool sees only its own files there.
pid_t start_tool(const ScratchDir& dir, const ScratchDir& io, const Invocation& invocation) {
  if (!invocation.private_dev && names_machine_devices(invocation.arguments)) {
    throw std::invalid_argument(
        "a run that names a file of /dev or a descriptor needs private_dev");
  }
  const ChildPlan plan = plan_child(dir, io, invocation);
  int closed_pipe[2] = {-1, -1};
  if (invocation.console == Console::closed_pipe) {
    if (::pipe(closed_pipe) != 0) throw std::runtime_error("pipe");
    // The reading end goes before the child starts, so that no copy of it lets a write through.
    ::close(closed_pipe[0]);
  }
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) become_tool(plan, invocation, closed_pipe);
  if (closed_pipe[1] >= 0) ::close(closed_pipe[1]);
  return child;
}

RunResult result_of(int wait_status, const ScratchDir& io) {
  RunResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  result.console = io.get("out").value_or("");
  result.errors = io.get("err").value_or("");
  return result;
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

RunResult run_tool(const ScratchDir& dir, const Invocation& invocation) {
  const ScratchDir io;
  const pid_t child = start_tool(dir, io, invocation);
  int wait_status = 0;
  while (::waitpid(child, &wait_status, 0) != child) {
    if (errno != EINTR) throw std::runtime_error("waitpid");
  }
  return result_of(wait_status, io);
}

bool private_dev_available() {
  static const bool available = [] {
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) ::_exit(enter_private_dev() ? 0 : 1);
    int wait_status = 0;
    while (::waitpid(child, &wait_status, 0) != child) {
      if (errno != EINTR) throw std::runtime_error("waitpid");
    }
    return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
  }();
  return available;
}

bool can_run_here(const Invocation& invocation) {
  return !invocation.private_dev || private_dev_available();
}

StartedTool::StartedTool(const ScratchDir& dir, const Invocation& invocation)
    : pid_(start_tool(dir, io_, invocation)) {}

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

std::string dialogue_report(const std::string& table, const std::string& threshold,
                            const std::string& language) {
  const ScratchDir dir;
  dir.put("T.TBL", table);
  const RunResult result =
      run_tool(dir, {.input = "T.TBL\nR.RPT\n" + threshold + "\n" + language + "\n"});
  if (result.status != 0) {
    return "(the dialogue ended with status " + std::to_string(result.status) + ")";
  }
  return dir.get("R.RPT").value_or("(no report)");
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

bool send_and_wait(int fd, const std::string& bytes) {
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return false;
  for (int waiting = 1, i = 0; waiting > 0 && i < 500; ++i) {
    ::ioctl(fd, FIONREAD, &waiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time to scan and wait for more
  return true;
}

bool distinguishes_letter_case(const ScratchDir& dir) {
  dir.put("letter_case_probe", "");
  const bool distinguishes = !fs::exists(dir.path() / "LETTER_CASE_PROBE");
  fs::remove(dir.path() / "letter_case_probe");
  return distinguishes;
}

}  // namespace vorndal::testing
