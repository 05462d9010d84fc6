// The line reader must give the same lines and the same end tests however the stream is cut into
// blocks: the table file is read in large blocks, standard input byte by byte, pipes in whatever
// pieces arrive.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_stream.h"
#include "text/failure.h"
#include "text/line_source.h"

namespace {

struct Step {
  std::string line;
  bool end_after;
  bool operator==(const Step&) const = default;
};

// Reads the stream to its end, asking end_of_input after every read as the table scan does
// (`scan`), or only reading, as the dialogue does.
std::vector<Step> read_all(std::string_view bytes, std::vector<std::size_t> pieces,
                           std::size_t block, bool scan) {
  vorndal::MemoryStream stream(bytes, std::move(pieces));
  vorndal::LineSource source(stream, block);
  std::vector<Step> steps;
  for (;;) {
    vorndal::LineBuffer buffer = vorndal::blank_line;
    try {
      source.read_line(buffer);
    } catch (const vorndal::ReadPastEnd&) {
      if (scan) std::abort();  // the scan reads on only after end_of_input said false
      return steps;
    }
    if (buffer.last > vorndal::line_width) std::abort();
    for (std::size_t i = buffer.last; i < vorndal::line_width; ++i) {
      if (buffer.chars[i] != ' ') std::abort();  // positions after `last` are untouched
    }
    const bool end = scan && source.end_of_input();
    steps.push_back({std::string(buffer.text()), end});
    if (end) return steps;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first bytes choose how the stream is cut; the rest is the stream.
  const std::size_t cuts = data[0] % 8;
  if (size < 1 + cuts) return 0;
  std::vector<std::size_t> pieces;
  for (std::size_t i = 0; i < cuts; ++i) pieces.push_back(1 + data[1 + i] % 70);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1 + cuts, size - 1 - cuts);

  for (const bool scan : {true, false}) {
    const std::vector<Step> whole = read_all(bytes, {}, bytes.size() + 1, scan);
    if (read_all(bytes, pieces, 4096, scan) != whole) std::abort();
    if (read_all(bytes, {}, vorndal::console_block, scan) != whole) std::abort();
  }
  return 0;
}
