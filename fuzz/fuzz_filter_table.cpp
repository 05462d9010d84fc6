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
#include "report/text_report.h"
#include "support/memory_stream.h"
#include "text/failure.h"
#include "text/line_source.h"
#include "text/output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const vorndal::Integer threshold = data[0] % 40;
  const std::string_view table(reinterpret_cast<const char*>(data) + 1, size - 1);
  vorndal::MemoryStream stream(table, {1 + size % 97});
  vorndal::LineSource source(stream, vorndal::table_block,
                             vorndal::Place{.role = "table", .file = "T.TBL"});
  vorndal::StringSink sink;
  vorndal::ComplexityProfile profile;
  bool failed = false;
  {
    vorndal::Output out(sink, 256);
    // The body alone: the text report's rows, without what it writes around them.
    struct Body final : vorndal::TextReport {
      using TextReport::TextReport;
      void table_start() {}
      void table_end(const vorndal::ComplexityProfile&) {}
    } body(out, vorndal::SourceLanguage::c, threshold, "T.TBL");
    vorndal::LineBuffer line_buffer = vorndal::blank_line;
    try {
      vorndal::filter_table(source, line_buffer, threshold, profile, body);
    } catch (const vorndal::Failure& failure) {
      // Every failure of the scan itself names the line it arose on.
      if (failure.place().line == 0 || failure.place().line > size) std::abort();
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
