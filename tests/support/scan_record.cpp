#include "support/scan_record.h"

#include "support/memory_stream.h"
#include "text/failure.h"
#include "text/line_source.h"
#include "text/output.h"

namespace vorndal {

namespace {

class Recorder final : public ScanObserver {
 public:
  explicit Recorder(std::vector<ScanRecord::Seen>& seen) : seen_(seen) {}
  void source_line(std::uint64_t line_number, std::string_view text) override {
    seen_.push_back({line_number, false, std::string(text), 0});
  }
  void routine_row(std::uint64_t line_number, std::string_view row, Integer complexity) override {
    seen_.push_back({line_number, true, std::string(row), complexity});
  }

 private:
  std::vector<ScanRecord::Seen>& seen_;
};

}  // namespace

bool ScanRecord::operator==(const ScanRecord& other) const {
  return report == other.report && profile.module_count == other.profile.module_count &&
         profile.counters == other.profile.counters && line_number == other.line_number &&
         failure == other.failure && seen == other.seen;
}

ScanRecord record_scan(std::string_view table, Integer threshold, const ScanSetup& setup) {
  MemoryStream stream(table, setup.pieces);
  LineSource source(stream, setup.block);
  StringSink sink;
  ScanRecord record;
  Recorder recorder(record.seen);
  ScanPosition position;
  {
    Output out(sink, setup.capacity);
    LineBuffer line_buffer = blank_line;
    try {
      filter_table(source, out, line_buffer, threshold, record.profile, position, &recorder,
                   setup.reading);
    } catch (const BadNumber& failure) {
      record.failure = "BadNumber " + failure.text();
    } catch (const Failure& failure) {
      record.failure = failure.what();
    }
  }
  record.report = sink.text;
  record.line_number = position.line_number;
  return record;
}

}  // namespace vorndal
