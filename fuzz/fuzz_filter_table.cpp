// The whole table scan on any bytes: it either fails with one of the tool's failures or writes a
// report whose routine rows are exactly 75 characters, and whose profile rows add up to its count.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>

#include "filter/profile.h"
#include "filter/table_filter.h"
#include "support/memory_stream.h"
#include "text/failure.h"
#include "text/line_source.h"
#include "text/output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const vorndal::Integer threshold = data[0] % 40;
  const std::string_view table(reinterpret_cast<const char*>(data) + 1, size - 1);
  vorndal::MemoryStream stream(table, {1 + size % 97});
  vorndal::LineSource source(stream, vorndal::table_block);
  vorndal::StringSink sink;
  vorndal::ComplexityProfile profile;
  bool failed = false;
  {
    vorndal::Output out(sink, 256);
    vorndal::LineBuffer line_buffer = vorndal::blank_line;
    try {
      vorndal::filter_table(source, out, line_buffer, threshold, profile);
    } catch (const vorndal::Failure&) {
      failed = true;
    }
  }
  const std::string_view report = sink.text;
  std::size_t start = 0;
  while (start < report.size()) {
    const std::size_t end = report.find("\r\n", start);
    if (end == std::string_view::npos) std::abort();  // every line written is ended
    const std::string_view line = report.substr(start, end - start);
    if (line.empty() || line.size() > vorndal::line_width) std::abort();
    if (line[0] == ' ' && line.size() != 75) std::abort();
    start = end + 2;
  }
  const int sum = std::accumulate(profile.counters.begin(), profile.counters.end(), 0);
  if (sum != profile.module_count) std::abort();
  if (!failed && profile.module_count < 0) std::abort();
  return 0;
}
