// The runner's own safeguard: runs that name files of /dev have a /dev of their own, so that a
// faulty run that renames over them changes nothing of the machine.

#include "tool_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vorndal::testing {
namespace {

namespace fs = std::filesystem;

// What a faulty tool did to the machine once: a regular file made beside /dev/stdout, /dev/stderr
// and /dev/null and renamed over each. In a private /dev it replaces only the copies there; the
// machine's /dev keeps its links and its device.
TEST(ToolRunner, PrivateDevTakesWhatARunRenamesThere) {
  if (!private_dev_available()) GTEST_SKIP() << "no mount namespace can be made here (not root?)";
  struct stat machine_dev {};
  struct stat machine_null {};
  ASSERT_EQ(::stat("/dev", &machine_dev), 0);
  ASSERT_EQ(::stat("/dev/null", &machine_null), 0);
  // It renames nothing unless its /dev is another file system than the machine's, so that even a
  // runner that failed to give it one would harm nothing: the test then fails on its status.
  const std::string faulty =
      "test \"$(stat -c %d /dev)\" != \"$MACHINE_DEV\" || exit 3\n"
      "for name in stdout stderr null; do\n"
      "  echo 'a regular file' > /dev/vorndal.tmp && mv /dev/vorndal.tmp /dev/$name || exit 4\n"
      "  test -f /dev/$name && ! test -L /dev/$name || exit 5\n"
      "done\n"
      "echo renamed\n";
  const ScratchDir dir;
  const RunResult result =
      run_tool(dir, {.arguments = {"-c", faulty},
                     .path_variable = "/usr/bin:/bin",
                     .environment = {"MACHINE_DEV=" + std::to_string(machine_dev.st_dev)},
                     .private_dev = true,
                     .program = "/bin/sh"});
  EXPECT_EQ(result.status, 0) << "3: the machine's /dev; 4, 5: no rename\n" << result.errors;
  EXPECT_EQ(result.console, "renamed\n") << "each name was a regular file in the run's /dev";

  EXPECT_EQ(fs::read_symlink("/dev/stdout"), "/proc/self/fd/1");
  EXPECT_EQ(fs::read_symlink("/dev/stderr"), "/proc/self/fd/2");
  struct stat null_after {};
  ASSERT_EQ(::stat("/dev/null", &null_after), 0);
  EXPECT_TRUE(S_ISCHR(null_after.st_mode));
  EXPECT_EQ(null_after.st_ino, machine_null.st_ino);
  EXPECT_EQ(null_after.st_rdev, machine_null.st_rdev);
  EXPECT_FALSE(fs::exists(fs::symlink_status("/dev/vorndal.tmp")));
}

// A run that names a file of /dev or a descriptor is not started without a /dev of its own.
TEST(ToolRunner, NamesOfDevicesNeedAPrivateDev) {
  const ScratchDir dir;
  for (const char* name : {"/dev/stdout", "--json=/dev/stderr", "/dev/fd/3", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(run_tool(dir, {.arguments = {"-o", name, "T.TBL"}}), std::invalid_argument);
    EXPECT_THROW(StartedTool(dir, {.arguments = {"-o", name, "T.TBL"}}), std::invalid_argument);
  }
}

}  // namespace
}  // namespace vorndal::testing
