// The spool: what is appended comes back byte for byte, held in memory or moved past its bound to
// a file that leaves no name behind; a directory it cannot use fails only once the bound is
// passed, as a write error of the output it serves.

#include "text/spool.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "support/memory_stream.h"
#include "text/failure.h"
#include "tool_runner.h"

namespace vorndal::testing {
namespace {

// `size` bytes that differ from piece to piece and place to place, NUL and CR LF among them.
std::string piece_of(std::size_t size, std::size_t seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((seed * 131 + i * 7) % 256);
  return bytes;
}

std::string copied(Spool& spool, std::size_t output_capacity) {
  StringSink sink;
  {
    Output out(sink, output_capacity);
    spool.copy_to(out);
  }
  return sink.text;
}

TEST(Spool, ReadsBackWhatWasAppendedAcrossItsBound) {
  const struct {
    const char* name;
    std::size_t bound;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {.name = "under the bound", .bound = 64, .pieces = {1, 0, 20, 43}},
      {.name = "to the bound, then past it by one", .bound = 16, .pieces = {1, 15, 1, 3}},
      {.name = "a piece larger than the bound", .bound = 16, .pieces = {5, 40, 2, 16, 17, 0, 1}},
      {.name = "many bounds, read back in several pieces",
       .bound = 1000,
       .pieces = {999, 70000, 1, 1000, 123456, 3, 999, 64 * 1024}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Spool spool(Place{.role = "summary", .file = "s.json"}, c.bound, dir.path().string());
    std::string appended;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      const std::string piece = piece_of(c.pieces[i], i);
      spool.append(piece);
      appended += piece;
      ASSERT_EQ(spool.size(), appended.size());
    }
    EXPECT_EQ(copied(spool, 64 * 1024), appended);
    // Copied again, through a smaller writer, and after more was appended.
    EXPECT_EQ(copied(spool, 7), appended);
    const std::string more = piece_of(3 * c.bound, 99);
    spool.append(more);
    EXPECT_EQ(copied(spool, 4096), appended + more);
    // The file it moved bytes to has no name.
    EXPECT_TRUE(dir.files().empty());
  }
}

TEST(Spool, ADirectoryItCannotUseFailsOncePastTheBound) {
  ScratchDir dir;
  dir.put("plain", "a file, not a directory");
  const struct {
    const char* name;
    std::string directory;
    int error_number;
  } cases[] = {
      {.name = "missing", .directory = (dir.path() / "missing").string(), .error_number = ENOENT},
      {.name = "a file", .directory = (dir.path() / "plain").string(), .error_number = ENOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Spool spool(Place{.role = "summary", .file = "out dir/s.json"}, 8, c.directory);
    spool.append("12345678");  // up to the bound: held in memory, no file asked for
    EXPECT_EQ(copied(spool, 16), "12345678");
    try {
      spool.append("9");
      ADD_FAILURE() << "no failure past the bound";
    } catch (const WriteError& error) {
      EXPECT_EQ(error.place().file, "out dir/s.json");
      EXPECT_EQ(error.error_number(), c.error_number);
    }
  }
  EXPECT_EQ(dir.files().size(), 1u);
}

}  // namespace
}  // namespace vorndal::testing
