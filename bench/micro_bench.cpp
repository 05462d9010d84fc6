// Micro-benchmarks of the scan's inner parts: reading table lines and reading complexity fields,
// and the scan alone on rows and on a mix of padding lines.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>

#include "filter/profile.h"
#include "filter/table_filter.h"
#include "report/text_report.h"
#include "support/memory_stream.h"
#include "text/integer_text.h"
#include "text/line_source.h"
#include "text/output.h"

namespace vorndal {
namespace {

std::string sample_table(int rows) {
  std::string table;
  for (int i = 0; i < rows; ++i) {
    table += "  parse_expr     " + std::to_string(10 + i % 90) +
             "   18      41   58     62      9     11      82 11  13\r\n";
  }
  return table;
}

void ReadLine(benchmark::State& state) {
  const std::string table = sample_table(10000);
  for (auto _ : state) {
    MemoryStream stream(table);
    LineSource source(stream, table_block);
    LineBuffer line = blank_line;
    for (int i = 0; i < 10000; ++i) {
      line = blank_line;
      source.read_line(line);
      benchmark::DoNotOptimize(source.end_of_input());
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(table.size()));
}
BENCHMARK(ReadLine);

void ToInteger(benchmark::State& state) {
  const std::string_view fields[] = {"  5", " 12", "123", " 05", "2E2"};
  for (auto _ : state) {
    for (const std::string_view field : fields) benchmark::DoNotOptimize(to_integer(field));
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(ToInteger);

// Takes the report and keeps none of it, so that only the scan is timed.
class DiscardSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
};

// Scans `table` once per iteration into a new `Sink`, through a writer of `capacity` bytes.
template <class Sink>
void scan_repeatedly(benchmark::State& state, const std::string& table, std::size_t capacity) {
  for (auto _ : state) {
    MemoryStream stream(table);
    LineSource source(stream, table_block);
    Sink sink;
    Output out(sink, capacity);
    TextReport report(out, SourceLanguage::c, 20, "T.TBL");
    LineBuffer line = blank_line;
    ComplexityProfile profile;
    filter_table(source, line, 20, profile, report);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(table.size()));
}

void FilterTable(benchmark::State& state) {
  scan_repeatedly<StringSink>(state, sample_table(10000), 64 * 1024);
}
BENCHMARK(FilterTable);

// The lines that pad the benchmark's larger tables, in a random order as there: a source-file line
// (copied), a file-level row, a routine heading and an empty line (dropped), so that the kind of
// each line cannot be foreseen.
std::string padding_mix(int count) {
  const std::string kinds[] = {
      "src_1234             c       17  2210   3120    101    377    4100  11  27",
      "  global/file       0   12     211  300    411     52     80     512 31  21",
      "  SUBPROGRAM    CMP  CMP   STMTS  LOC    LOC    LOC   CMTS   LINES  %   %", ""};
  std::mt19937 random(11);
  std::string table;
  for (int i = 0; i < count; ++i) table += kinds[random() % 4] + "\r\n";
  return table;
}

void FilterPaddedTable(benchmark::State& state) {
  scan_repeatedly<DiscardSink>(state, padding_mix(100000), 1024 * 1024);
}
BENCHMARK(FilterPaddedTable);

}  // namespace
}  // namespace vorndal

BENCHMARK_MAIN();
