// The scan that takes plain lines in place must give exactly what the exact reader gives, line by
// line, on any bytes: the same report, profile, line number, failure with its place and events,
// whatever the block size (1 byte to the largest), however the stream is cut, however large the
// writer.
// The ways of marking control codes must agree on the same bytes, too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "support/scan_record.h"
#include "text/line_source.h"
#include "text/plain_lines.h"

namespace {

// The marks of every method this processor has, on the bytes given.
void check_marks(std::string_view bytes) {
  const std::size_t chunks = bytes.size() / vorndal::chunk_size + 1;
  struct alignas(64) Chunk {
    char bytes[vorndal::chunk_size];
  };
  const auto copy = std::make_unique<Chunk[]>(chunks);
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  const char* const start = copy.get()->bytes;
  std::vector<std::uint64_t> plain(chunks), other(chunks);
  vorndal::mark_controls(vorndal::MarkMethod::plain, start, chunks, plain.data());
  const vorndal::MarkMethod best = vorndal::best_mark_method();
  for (const vorndal::MarkMethod method : {vorndal::MarkMethod::sse2, vorndal::MarkMethod::avx2}) {
    if (method > best) break;
    vorndal::mark_controls(method, start, chunks, other.data());
    if (other != plain) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // The first bytes choose the threshold, a block size, how the stream is cut and the writer's
  // size; the rest is the table.
  const vorndal::Integer threshold = data[0] % 40;
  const std::size_t chosen_block = 1 + (data[1] | data[2] << 8) % vorndal::table_block;
  const std::size_t piece = 1 + data[3] % 97;
  const std::string_view table(reinterpret_cast<const char*>(data) + 4, size - 4);

  check_marks(table);
  const vorndal::ScanRecord exact = vorndal::record_scan(
      table, threshold, {.reading = vorndal::LineReading::exact, .block = vorndal::table_block});
  const std::size_t blocks[] = {1, 2, 3, 63, 64, 65, 100, 101, chosen_block, vorndal::table_block};
  for (const std::size_t block : blocks) {
    for (const std::size_t capacity : {std::size_t{0}, std::size_t{160}, std::size_t{4096}}) {
      const vorndal::ScanSetup setup{.block = block, .capacity = capacity};
      if (vorndal::record_scan(table, threshold, setup) != exact) std::abort();
    }
  }
  const vorndal::ScanSetup cut{.block = chosen_block, .pieces = {piece, 1, 2 * piece}};
  if (vorndal::record_scan(table, threshold, cut) != exact) std::abort();
  return 0;
}
