// Outputs written where other users and other runs write too: links planted in a sticky directory
// anyone may write to, runs in parallel on one set of outputs, temporary files a killed run left,
// the permission bits a replaced file keeps, and files the user may not write.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "tool_runner.h"

namespace vorndal::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr unsigned nobody = 65534;

// Makes `path` (in the test's own directory) a symbolic link to `to`, owned by `owner`.
void owned_link(const fs::path& to, const fs::path& path, unsigned owner) {
  fs::create_symlink(to, path);
  ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0);
}

// A link in a sticky directory anyone may write to is followed only when it is the user's or the
// directory's owner's, whatever the system's fs.protected_symlinks says; otherwise the run is
// refused, naming the link, and the file it names stays as it was.
TEST(SharedOutputs, LinksInAStickyWorldWritableDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's link takes root";
  const struct {
    const char* what;
    unsigned link_owner;
    unsigned directory_owner;
    mode_t directory_mode;
    bool followed;
  } cases[] = {
      {.what = "another user's link",
       .link_owner = nobody,
       .directory_owner = 0,
       .directory_mode = 01777,
       .followed = false},
      {.what = "the user's own link",
       .link_owner = 0,
       .directory_owner = 0,
       .directory_mode = 01777,
       .followed = true},
      {.what = "the directory owner's link",
       .link_owner = nobody,
       .directory_owner = nobody,
       .directory_mode = 01777,
       .followed = true},
      {.what = "another user's link, the directory not sticky",
       .link_owner = nobody,
       .directory_owner = 0,
       .directory_mode = 0777,
       .followed = true},
      {.what = "another user's link, the directory sticky but not world-writable",
       .link_owner = nobody,
       .directory_owner = 0,
       .directory_mode = 01775,
       .followed = true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("EXAMPLE.TBL", fixture("EXAMPLE.TBL"));
    dir.put("precious.txt", "precious\n");
    const fs::path shared = dir.path() / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), c.directory_owner, c.directory_owner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.directory_mode), 0);
    owned_link("../precious.txt", shared / "report.rpt", c.link_owner);

    const RunResult result =
        run_tool(dir, {.arguments = {"-t10", "-o", "shared/report.rpt", "EXAMPLE.TBL"}});
    EXPECT_TRUE(fs::is_symlink(shared / "report.rpt")) << "the link stays";
    if (c.followed) {
      EXPECT_EQ(result.status, 0) << result.errors;
      EXPECT_EQ(dir.get("precious.txt"), fixture("EXAMPLE.RPT"));
    } else {
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.errors,
                "vorndal-filter: cannot write report 'shared/report.rpt': the symbolic link "
                "'shared/report.rpt' in the sticky world-writable directory 'shared' belongs to "
                "another user\n");
      EXPECT_EQ(dir.get("precious.txt"), "precious\n");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1)
        << "nothing but the link is made";
  }
}

// The first number after `pattern` in `text`, or -1.
long number_after(const std::string& text, const std::string& pattern) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(pattern + "\\s*([0-9]+)"))) return -1;
  return std::stol(match[1]);
}

// Ten runs at once on one set of outputs, each with another threshold, round after round: every
// run succeeds, and each time the report, the summary, the page and the Markdown summary all come
// from one run, with no temporary file left.
TEST(SharedOutputs, ParallelRunsOnOneSetOfOutputsNeverMix) {
  constexpr int runs = 10;
  constexpr int rounds = 50;
  ScratchDir dir;
  dir.put("EXAMPLE.TBL", fixture("EXAMPLE.TBL"));
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::unique_ptr<StartedTool>> tools;
    for (int run = 0; run < runs; ++run) {
      tools.push_back(std::make_unique<StartedTool>(
          dir,
          Invocation{.arguments = {"-t", std::to_string(run), "-o", "out.rpt", "--json=out.json",
                                   "--html=out.html", "--markdown=out.md", "EXAMPLE.TBL"}}));
    }
    for (int run = 0; run < runs; ++run) {
      const std::optional<RunResult> result = tools[run]->finish(60s);
      ASSERT_TRUE(result.has_value()) << "run " << run << " ends";
      EXPECT_EQ(result->status, 0) << "run " << run << ": " << result->errors;
      EXPECT_EQ(result->errors, "");
    }
    const long threshold = number_after(dir.get("out.rpt").value_or(""), "Complexity threshold =");
    ASSERT_GE(threshold, 0);
    EXPECT_EQ(number_after(dir.get("out.json").value_or(""), "\"threshold\":"), threshold);
    EXPECT_EQ(number_after(dir.get("out.html").value_or(""), "hreshold"), threshold);
    EXPECT_EQ(number_after(dir.get("out.md").value_or(""), "threshold"), threshold);
    EXPECT_EQ(dir.files().size(), 5u) << "the table and the four outputs, nothing else";
    if (::testing::Test::HasFailure()) break;
  }
}

// A run holding its outputs' lock removes what a killed run left for those outputs, saying so:
// exactly the temporary files of its own outputs that are regular files of the user's.
TEST(SharedOutputs, LeftoverTemporaryFilesAreRemoved) {
  ScratchDir dir;
  dir.put("EXAMPLE.TBL", fixture("EXAMPLE.TBL"));
  dir.put("out/R.RPT", "earlier report\n");
  dir.put("out/.R.RPT.x1y2z3w4", "left by a killed run\n");
  dir.put("out/.S.JSON.Ab3dE6g8", "left by a killed run\n");
  // Not the pattern, or not these outputs' files: they stay.
  const std::map<std::string, std::string> others = {
      {".R.RPT.x1y2z3w", "seven letters\n"},  {".R.RPT.x1y2z3w45", "nine letters\n"},
      {".R.RPT.x1y2-3w4", "a dash\n"},        {".OTHER.RPT.x1y2z3w4", "another output's\n"},
      {"R.RPT.x1y2z3w4", "no leading dot\n"},
  };
  for (const auto& [name, bytes] : others) dir.put("out/" + name, bytes);
  fs::create_symlink("R.RPT", dir.path() / "out/.R.RPT.link0000");
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    dir.put("out/.R.RPT.nobody00", "another user's\n");
    ASSERT_EQ(::chown((dir.path() / "out/.R.RPT.nobody00").c_str(), nobody, nobody), 0);
  }

  const RunResult result =
      run_tool(dir, {.arguments = {"-t10", "-o", "out/R.RPT", "--json=out/S.JSON", "EXAMPLE.TBL"}});
  EXPECT_EQ(result.status, 0);
  // Listed in the directory's order: either may come first.
  const std::string report_line =
      "vorndal-filter: warning: removed 'out/.R.RPT.x1y2z3w4', left by a run that did not "
      "finish\n";
  const std::string summary_line =
      "vorndal-filter: warning: removed 'out/.S.JSON.Ab3dE6g8', left by a run that did not "
      "finish\n";
  EXPECT_TRUE(result.errors == report_line + summary_line ||
              result.errors == summary_line + report_line)
      << result.errors;
  EXPECT_FALSE(fs::exists(dir.path() / "out/.R.RPT.x1y2z3w4"));
  EXPECT_FALSE(fs::exists(dir.path() / "out/.S.JSON.Ab3dE6g8"));
  for (const auto& [name, bytes] : others) EXPECT_EQ(dir.get("out/" + name), bytes) << name;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "out/.R.RPT.link0000"));
  if (as_root) {
    EXPECT_TRUE(fs::exists(dir.path() / "out/.R.RPT.nobody00"));
  }
  EXPECT_EQ(dir.get("out/R.RPT"), fixture("EXAMPLE.RPT"));
}

// A replaced file keeps its permission bits but never set-user-ID or set-group-ID.
TEST(SharedOutputs, ReplacedFilesDropSetIdBits) {
  const struct {
    mode_t before;
    mode_t after;
  } cases[] = {{04755, 0755}, {02775, 0775}, {06750, 0750}, {0640, 0640}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    ScratchDir dir;
    dir.put("EXAMPLE.TBL", fixture("EXAMPLE.TBL"));
    dir.put("R.RPT", "earlier\n");
    ASSERT_EQ(::chmod((dir.path() / "R.RPT").c_str(), c.before), 0);
    const RunResult result = run_tool(dir, {.arguments = {"-t10", "-o", "R.RPT", "EXAMPLE.TBL"}});
    EXPECT_EQ(result.status, 0) << result.errors;
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "R.RPT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after);
    EXPECT_EQ(dir.get("R.RPT"), fixture("EXAMPLE.RPT"));
  }
}

// A file the user may not write is refused, as the shell's redirection refuses it, in a directory
// the user may write to; the user's own read-only file too. Root may write either, as the shell
// lets root.
TEST(SharedOutputs, FilesTheUserMayNotWriteAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "running the tool as another user takes root";
  const struct {
    const char* what;
    unsigned owner;
    std::optional<unsigned> user;  // none: root
    bool refused;
  } cases[] = {
      {.what = "root's 0444 file, written by another user",
       .owner = 0,
       .user = nobody,
       .refused = true},
      {.what = "the user's own 0444 file", .owner = nobody, .user = nobody, .refused = true},
      {.what = "another user's 0444 file, written by root",
       .owner = nobody,
       .user = std::nullopt,
       .refused = false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    dir.put("EXAMPLE.TBL", fixture("EXAMPLE.TBL"));
    dir.put("R.RPT", "earlier\n");
    const fs::path report = dir.path() / "R.RPT";
    ASSERT_EQ(::chown(report.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(report.c_str(), 0444), 0);
    const RunResult result =
        run_tool(dir, {.arguments = {"-t10", "-o", "R.RPT", "EXAMPLE.TBL"}, .user = c.user});
    if (c.refused) {
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.errors, "vorndal-filter: cannot write report 'R.RPT': Permission denied\n");
      EXPECT_EQ(dir.get("R.RPT"), "earlier\n");
    } else {
      EXPECT_EQ(result.status, 0) << result.errors;
      EXPECT_EQ(dir.get("R.RPT"), fixture("EXAMPLE.RPT"));
    }
    EXPECT_EQ(dir.files().size(), 2u) << "no temporary file is left";
  }
}

}  // namespace
}  // namespace vorndal::testing
