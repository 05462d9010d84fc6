// Interrupts end a run at once, without the failure message, keeping what was written and
// removing the temporary report: typed as Ctrl-C at a prompt, or sent while the table stalls.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "support/tables.h"
#include "text/file_descriptor.h"
#include "tool_runner.h"

namespace vorndal::testing {
namespace {

using namespace std::chrono_literals;

// Reads from `fd` until `text` has appeared, up to ten seconds; returns all that was read.
std::string read_until(int fd, const std::string& text, std::string seen = "") {
  for (int i = 0; i < 100 && seen.find(text) == std::string::npos; ++i) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char bytes[512];
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    if (got <= 0) break;
    seen.append(bytes, got);
  }
  return seen;
}

TEST(Interrupt, CtrlCTypedAtAPrompt) {
  ScratchDir dir;
  dir.put("T.TBL", fixture("EXAMPLE.TBL"));
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);

  StartedTool tool(dir, {.terminal = terminal});
  std::string seen = read_until(master, "file name ==>  ");
  ASSERT_EQ(::write(master, "T.TBL\r", 6), 6);
  seen = read_until(master, "output file    ==>  ", seen);
  ASSERT_EQ(::write(master, "\r", 1), 1);  // a temporary report
  seen = read_until(master, "(e.g., 20)    ==>  ", seen);
  ASSERT_EQ(::write(master, "\x03", 1), 1);

  const std::optional<RunResult> result = tool.finish(10s);
  ASSERT_TRUE(result.has_value()) << "the interrupt ends the run";
  EXPECT_EQ(result->status, 1);
  seen = read_until(master, "Sorry", seen);
  ::close(master);
  EXPECT_EQ(seen.find("Sorry"), std::string::npos);
  const std::map<std::string, std::string> left = {{"T.TBL", fixture("EXAMPLE.TBL")}};
  EXPECT_EQ(dir.files(), left) << "the temporary report is removed";
}

// A table piped in behind the answers that stops arriving: the interrupt ends the run, and the
// report holds everything that was read.
TEST(Interrupt, SignalWhileTheTableStalls) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    ScratchDir dir;
    int feed[2];
    ASSERT_EQ(::pipe(feed), 0);
    StartedTool tool(dir, {.input_fd = feed[0]});
    ::close(feed[0]);
    ASSERT_TRUE(
        send_and_wait(feed[1], "STI:\nR.RPT\n0\nC\nfirst source line\r\nsecond source line\r\n"));
    tool.send(sig);
    const std::optional<RunResult> result = tool.finish(10s);
    ASSERT_TRUE(result.has_value()) << "the interrupt ends the run";
    EXPECT_EQ(result->status, 1);
    ::close(feed[1]);
    const std::string report = dir.get("R.RPT").value_or("");
    EXPECT_NE(report.find("Files in:  STI:\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nfirst source line\r\nsecond source line\r\n"), std::string::npos);
    EXPECT_EQ(report.find("Complexity Profile"), std::string::npos);
  }
}

// A pipe that holds the whole table and its end: every read finds it ready at once.
int ready_pipe(const std::string& bytes) {
  int ends[2];
  if (::pipe(ends) != 0 ||
      ::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot fill a pipe");
  }
  ::close(ends[1]);
  return ends[0];
}

// Nothing ever waits here: answers, table, console and errors are regular files, or a pipe that is
// always ready. The interrupt, pending before the tool starts, is taken all the same, before any
// report exists, by either front end: the dialogue ends with status 1, the command line by the
// signal.
TEST(Interrupt, PendingAtStartWithFilesThatNeverWait) {
  const std::string table = fixture("EXAMPLE.TBL");
  const std::string answers = "STI:\nR.RPT\n10\nC\n" + table;
  const struct {
    const char* what;
    Invocation invocation;
    std::string console;  // what the console may show at most
    int status = -1;      // or ended by SIGINT
    int unread = 0;       // what the pipe standard input reads still holds after the run
  } cases[] = {
      {.what = "dialogue",
       .invocation = {.input = "T.TBL\nR.RPT\n10\nC\n", .interrupt_pending = true},
       .console = transcript(4, false),
       .status = 1},
      {.what = "dialogue, with answers and table on a pipe always ready",
       .invocation = {.interrupt_pending = true, .input_fd = ready_pipe(answers)},
       .console = transcript(4, false),
       .status = 1,
       .unread = static_cast<int>(answers.size())},
      {.what = "command line",
       .invocation = {.arguments = {"-t", "10", "-o", "R.RPT", "T.TBL"}, .interrupt_pending = true},
       .console = ""},
      {.what = "command line, asked only to write its help, to a regular file",
       .invocation = {.arguments = {"--help"}, .interrupt_pending = true},
       .console = ""},
      {.what = "command line, asked only to write its help, to /dev/null, always ready",
       .invocation = {.arguments = {"--help"},
                      .output_file = "/dev/null",
                      .interrupt_pending = true},
       .console = ""},
      {.what = "command line, the table on a pipe always ready, the report on /dev/null",
       .invocation = {.arguments = {"-t", "10", "-o", "/dev/null", "-"},
                      .interrupt_pending = true,
                      .input_fd = ready_pipe(table),
                      .private_dev = true},
       .console = "",
       .unread = static_cast<int>(table.size())},
  };
  int skipped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!can_run_here(c.invocation)) {
      if (c.invocation.input_fd >= 0) ::close(c.invocation.input_fd);
      ++skipped;
      continue;
    }
    ScratchDir dir;
    dir.put("T.TBL", fixture("EXAMPLE.TBL"));
    const RunResult result = run_tool(dir, c.invocation);
    if (c.invocation.input_fd >= 0) {
      int unread = -1;
      EXPECT_EQ(::ioctl(c.invocation.input_fd, FIONREAD, &unread), 0);
      EXPECT_EQ(unread, c.unread) << "taken at the first read or write, before anything was read";
      ::close(c.invocation.input_fd);
    }
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.signal, c.status == -1 ? SIGINT : 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(c.console.rfind(result.console, 0), 0u) << "no failure message";
    const std::map<std::string, std::string> left = {{"T.TBL", fixture("EXAMPLE.TBL")}};
    EXPECT_EQ(dir.files(), left) << "no report";
  }
  if (skipped > 0) GTEST_SKIP() << "cases skipped, needing a /dev of their own: " << skipped;
}

// A table that never ends, on a device that is always ready: each of the three signals stops the
// run, which then ends by that signal.
TEST(Interrupt, EndlessTableStops) {
  if (!private_dev_available()) GTEST_SKIP() << "these runs need a /dev of their own";
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    ScratchDir dir;
    StartedTool tool(dir, {.arguments = {"-t", "10", "-o", "/dev/null", "-"},
                           .input_file = "/dev/zero",
                           .private_dev = true});
    std::this_thread::sleep_for(200ms);
    ASSERT_FALSE(tool.finish(0ms).has_value()) << "the table has not ended";
    tool.send(sig);
    const std::optional<RunResult> result = tool.finish(10s);
    ASSERT_TRUE(result.has_value()) << "the signal stops the endless table";
    EXPECT_EQ(result->signal, sig);
    EXPECT_EQ(result->errors, "");
  }
}

// A signal ignored when the tool started, as nohup leaves SIGHUP, stays ignored by either front
// end; the others still end the run.
TEST(Interrupt, IgnoredAtStartStaysIgnored) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string answers;
    int status;  // once SIGTERM ends it, or -1: ended by SIGTERM
  } cases[] = {
      {.what = "dialogue", .arguments = {}, .answers = "STI:\nR.RPT\n0\nC\n", .status = 1},
      {.what = "command line", .arguments = {"-o", "R.RPT", "-"}, .answers = "", .status = -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    int feed[2];
    ASSERT_EQ(::pipe(feed), 0);
    StartedTool tool(dir,
                     {.arguments = c.arguments, .input_fd = feed[0], .ignored_signals = {SIGHUP}});
    ::close(feed[0]);
    ASSERT_TRUE(send_and_wait(feed[1], c.answers + "first source line\r\n"));
    tool.send(SIGHUP);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(tool.finish(0ms).has_value()) << "SIGHUP, ignored, ended the run";
    tool.send(SIGTERM);
    const std::optional<RunResult> result = tool.finish(10s);
    ::close(feed[1]);
    ASSERT_TRUE(result.has_value()) << "SIGTERM ends the run";
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->signal, c.status == -1 ? SIGTERM : 0);
  }
}

// Waits until the tool has created its report `name` and has had time to go on to its next wait.
void wait_past_report(const ScratchDir& dir, const std::string& name) {
  for (int i = 0; i < 1000 && !std::filesystem::exists(dir.path() / name); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(500ms);
}

// A named pipe as the table: the tool waits for a writer, as any reader of a named pipe does, and
// reads what the writer sends; an interrupt ends the wait when none comes.
TEST(Interrupt, TablePipeWithoutAWriter) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "EXAMPLE.TBL").c_str(), 0644), 0);
  StartedTool tool(dir, {.input = "EXAMPLE.TBL\nEXAMPLE.RPT\n10\nC\n"});
  wait_past_report(dir, "EXAMPLE.RPT");
  ASSERT_FALSE(tool.finish(0ms).has_value()) << "no writer, so the table has not ended";
  tool.send(SIGINT);
  const std::optional<RunResult> result = tool.finish(10s);
  ASSERT_TRUE(result.has_value()) << "the interrupt ends the wait for a writer";
  EXPECT_EQ(result->status, 1);
  EXPECT_EQ(result->console, transcript(4, false));
  EXPECT_EQ(result->errors, "");
  const std::string report = dir.get("EXAMPLE.RPT").value_or("");
  EXPECT_NE(report.find("Files in:  EXAMPLE.TBL\r\n"), std::string::npos);
  EXPECT_EQ(report.find("Complexity Profile"), std::string::npos);
}

TEST(Interrupt, TablePipeWhoseWriterComesLate) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "EXAMPLE.TBL").c_str(), 0644), 0);
  StartedTool tool(dir, {.input = "EXAMPLE.TBL\nEXAMPLE.RPT\n10\nC\n"});
  wait_past_report(dir, "EXAMPLE.RPT");
  ASSERT_FALSE(tool.finish(0ms).has_value()) << "no writer, so the table has not ended";
  {
    File writer(::open((dir.path() / "EXAMPLE.TBL").c_str(), O_WRONLY));
    ASSERT_TRUE(writer.is_open());
    const std::string table = fixture("EXAMPLE.TBL");
    EXPECT_EQ(::write(writer.fd(), table.data(), table.size()), static_cast<ssize_t>(table.size()));
  }
  const std::optional<RunResult> result = tool.finish(10s);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->status, 0);
  EXPECT_EQ(result->console, transcript(4, false));
  EXPECT_EQ(dir.get("EXAMPLE.RPT"), fixture("EXAMPLE.RPT"));
}

// A named pipe as the report whose reader stops reading: the tool waits on the full pipe, and an
// interrupt ends the run all the same.
TEST(Interrupt, ReportPipeThatIsNotRead) {
  ScratchDir dir;
  std::string table;
  while (table.size() < (1u << 20)) table += "source_file_" + std::to_string(table.size()) + "\r\n";
  dir.put("T.TBL", table);
  ASSERT_EQ(::mkfifo((dir.path() / "R.RPT").c_str(), 0644), 0);
  const File reader(::open((dir.path() / "R.RPT").c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_TRUE(reader.is_open());
  StartedTool tool(dir, {.input = "T.TBL\nR.RPT\n0\nC\n"});
  int held = 0;
  for (int i = 0, before = -1; i < 1000 && (held == 0 || held != before); ++i) {
    before = held;
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(::ioctl(reader.fd(), FIONREAD, &held), 0);
  }
  EXPECT_GT(held, 0) << "the report reached the pipe";
  // The reader takes one piece and stops: the pipe has room again, but not for all that waits.
  char piece[4096];
  EXPECT_EQ(::read(reader.fd(), piece, sizeof piece), static_cast<ssize_t>(sizeof piece));
  for (int i = 0, now = 0; i < 200 && now < held; ++i) {
    std::this_thread::sleep_for(10ms);
    ASSERT_EQ(::ioctl(reader.fd(), FIONREAD, &now), 0);
  }
  std::this_thread::sleep_for(200ms);
  ASSERT_FALSE(tool.finish(0ms).has_value()) << "the tool waits for the pipe to drain";
  tool.send(SIGINT);
  const std::optional<RunResult> result = tool.finish(10s);
  ASSERT_TRUE(result.has_value()) << "the interrupt ends the wait on the full pipe";
  EXPECT_EQ(result->status, 1);
  EXPECT_EQ(result->console, transcript(4, false));
  EXPECT_EQ(result->errors, "");
}

// Another run holds the lock of the report's directory: the tool waits for it, says so once after
// a second, and an interrupt ends the wait, leaving the earlier report and no temporary file; once
// the lock is released, a waiting run goes on and writes the report.
TEST(Interrupt, WaitingForAnotherRunsLock) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, 0}) {
    SCOPED_TRACE(sig);
    ScratchDir dir;
    dir.put("EXAMPLE.TBL", fixture("EXAMPLE.TBL"));
    dir.put("R.RPT", "earlier\n");
    File other_run(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(other_run.is_open());
    ASSERT_EQ(::flock(other_run.fd(), LOCK_EX), 0);
    StartedTool tool(dir, {.arguments = {"-t10", "-o", "R.RPT", "EXAMPLE.TBL"}});
    std::this_thread::sleep_for(1500ms);
    ASSERT_FALSE(tool.finish(0ms).has_value()) << "the tool waits for the lock";
    const std::map<std::string, std::string> before = dir.files();
    EXPECT_EQ(before.size(), 2u) << "nothing is made while the tool waits";
    if (sig != 0) {
      tool.send(sig);
    } else {
      other_run.close();
    }
    const std::optional<RunResult> result = tool.finish(10s);
    ASSERT_TRUE(result.has_value()) << "the run ends";
    EXPECT_EQ(result->errors, "vorndal-filter: waiting for another run writing 'R.RPT'\n");
    if (sig != 0) {
      EXPECT_EQ(result->signal, sig);
      EXPECT_EQ(dir.files(), before);
    } else {
      EXPECT_EQ(result->status, 0);
      EXPECT_EQ(dir.get("R.RPT"), fixture("EXAMPLE.RPT"));
      EXPECT_EQ(dir.files().size(), 2u);
    }
  }
}

}  // namespace
}  // namespace vorndal::testing

namespace vorndal::testing {
namespace {

// Standard error a pipe that is full and never read, -w on a table with more warnings than it
// holds: once the outputs are in place the tool waits on standard error, and each signal ends it
// by that signal, not with the verdict's status, the outputs staying in place.
TEST(Interrupt, StandardErrorThatIsNotRead) {
  std::string table = heading() + source("many");
  for (int i = 0; i < 3000; ++i) {
    std::string name = "r";
    name += std::to_string(i);
    table += row(name, " 30");
  }
  table += totals();
  const std::string report = dialogue_report(table, "10", "C");
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    ScratchDir dir;
    dir.put("T.TBL", table);
    int errors[2];
    ASSERT_EQ(::pipe(errors), 0);
    // Filled before the tool starts, then left to block as any pipe does.
    ASSERT_EQ(::fcntl(errors[1], F_SETFL, O_NONBLOCK), 0);
    const std::string filler(4096, 'x');
    while (::write(errors[1], filler.data(), filler.size()) > 0) {
    }
    ASSERT_EQ(::fcntl(errors[1], F_SETFL, 0), 0);
    StartedTool tool(
        dir, {.arguments = {"-w", "--fail-at-threshold", "-t", "10", "-o", "R.RPT", "T.TBL"},
              .descriptors = {{2, errors[1]}}});
    const std::map<std::string, std::string> in_place = {{"R.RPT", report}, {"T.TBL", table}};
    for (int i = 0; i < 1000 && dir.files() != in_place; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(dir.files(), in_place) << "the outputs are put in place before the warnings";
    std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(tool.finish(0ms).has_value()) << "the tool waits for standard error to drain";
    tool.send(sig);
    const std::optional<RunResult> result = tool.finish(10s);
    ::close(errors[0]);
    ::close(errors[1]);
    ASSERT_TRUE(result.has_value()) << "the signal ends the wait on standard error";
    EXPECT_EQ(result->signal, sig);
    EXPECT_EQ(dir.files(), in_place);
  }
}

}  // namespace
}  // namespace vorndal::testing
