// The command line's outputs as a set: put in place only when every one of them was finished
// (written, synced, closed, each step successful), else none is renamed and every earlier file
// stays as it was.

#include "command_line/output_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "command_line/command_failures.h"
#include "command_line/output_landing.h"
#include "command_line/standard_streams.h"
#include "run/protected_files.h"
#include "text/failure.h"
#include "tool_runner.h"

namespace vorndal::testing {
namespace {

// An output finished before the outputs are put in place, and one that is not: its finish was
// never called, or a write or an earlier finish failed (on a full device) and the failure was
// caught. Putting them in place throws, naming the unfinished one, and renames nothing. The full
// device is a node of the test's own, made like the machine's /dev/full, so that a faulty build
// can replace nothing outside the test's directory; where no node can be made (not root), those
// cases are skipped.
TEST(OutputFiles, NothingIsPutInPlaceUnlessEveryOutputWasFinished) {
  enum class Ending { never_finished, finish_failed, write_failed };
  const struct {
    const char* what;
    std::string second;  // the name of the output that is not finished; the report is finished
    Ending ending;
    std::string said;  // what the diagnostic says of it, after its name
  } cases[] = {
      {.what = "the summary was never finished",
       .second = "S.JSON",
       .ending = Ending::never_finished,
       .said = "was not completely written and synced"},
      {.what = "a summary yet to be made was never finished",
       .second = "NEW.JSON",
       .ending = Ending::never_finished,
       .said = "was not completely written and synced"},
      {.what = "its finish failed, and a second finish hands on nothing and closes",
       .second = "FULL",
       .ending = Ending::finish_failed,
       .said = "was not completely written"},
      {.what = "a write failed, and its finish then hands on the rest and closes",
       .second = "FULL",
       .ending = Ending::write_failed,
       .said = "was not completely written"},
  };
  const StandardStreams streams;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.put("R.RPT", "old report\n");
    dir.put("S.JSON", "old summary\n");
    const std::string second = (dir.path() / c.second).string();
    if (c.ending != Ending::never_finished &&
        ::mknod(second.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) {
      std::printf("case skipped, needing a device node of its own: %s\n", c.what);
      continue;
    }
    const std::map<std::string, std::string> before = dir.files();
    const std::vector<OutputTarget> targets =
        locate_outputs({{.role = "report", .name = (dir.path() / "R.RPT").string()},
                        {.role = "summary", .name = second}},
                       streams);
    OutputFiles outputs;
    outputs.open(targets, ProtectedFiles{}, 16);
    ReplacedFile& report = *outputs.find("report");
    ReplacedFile& summary = *outputs.find("summary");
    report.output().line("new report");
    report.finish();
    summary.output().put("summary");  // held: less than the writer collects
    switch (c.ending) {
      case Ending::never_finished:
        break;
      case Ending::finish_failed:
        EXPECT_THROW(summary.finish(), WriteError);
        EXPECT_THROW(summary.finish(), Refusal) << "bytes lost in the first try stay lost";
        break;
      case Ending::write_failed:
        EXPECT_THROW(summary.output().line("more than the writer holds"), WriteError);
        EXPECT_THROW(summary.finish(), Refusal);
        break;
    }
    EXPECT_TRUE(report.finished());
    EXPECT_FALSE(summary.finished());
    try {
      outputs.put_in_place();
      ADD_FAILURE() << "an unfinished output was put in place";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.diagnostic(),
                "summary " + vorndal::quoted(second) + " " + c.said + ": no output is replaced");
    }
    outputs.discard();
    EXPECT_EQ(dir.files(), before) << "no name changed, no temporary file left";
  }
}

}  // namespace
}  // namespace vorndal::testing
