/*
 * Runs one table scan over bytes in memory and keeps its results in a ScanRecord. The scan tells
 * its events to a text report and a recorder in the same pass, so the report text and the event
 * list describe the same reading. A failure is caught and turned into text with its place, so a
 * scan that failed can be compared like one that ended well.
 */
#include "support/scan_record.h"

#include "report/text_report.h"
#include "support/memory_stream.h"
#include "text/failure.h"
#include "text/output.h"

namespace vorndal {

namespace {

class Recorder final : public ScanReceiver {
 public:
  explicit Recorder(std::vector<ScanRecord::Seen>& seen) : seen_(seen) {}
  void heading_line(std::uint64_t line_number) {
    seen_.push_back({ScanRecord::Seen::Kind::heading, line_number, "", 0});
  }
  void source_file(std::uint64_t line_number, std::string_view text) {
    seen_.push_back({ScanRecord::Seen::Kind::source_file, line_number, std::string(text), 0});
  }
  void routine_at_or_above(std::uint64_t line_number, std::string_view text, Integer complexity) {
    seen_.push_back(
        {ScanRecord::Seen::Kind::at_or_above, line_number, std::string(text), complexity});
  }
  void routine_counted(std::uint64_t line_number, std::string_view text, Integer complexity) {
    seen_.push_back({ScanRecord::Seen::Kind::counted, line_number, std::string(text), complexity});
  }
  void stop_line(std::uint64_t line_number) {
    seen_.push_back({ScanRecord::Seen::Kind::stop, line_number, "", 0});
  }

 private:
  // Refers to the record's own vector, so events told before a failure stay in the record.
  std::vector<ScanRecord::Seen>& seen_;
};

std::string placed(std::string what, const Failure& failure) {
  return what + " at " + failure.place().file + ":" + std::to_string(failure.place().line);
}

}  // namespace

bool ScanRecord::operator==(const ScanRecord& other) const {
  return report == other.report && profile.module_count == other.profile.module_count &&
         profile.counters == other.profile.counters && line_number == other.line_number &&
         failure == other.failure && seen == other.seen && text_after == other.text_after;
}

ScanRecord record_scan(std::string_view table, Integer threshold, const ScanSetup& setup) {
  MemoryStream stream(table, setup.pieces);
  LineSource source(stream, setup.block,
                    Place{.role = "table", .file = std::string(recorded_table_name)});
  StringSink sink;
  ScanRecord record;
  bool stopped = false;  // at the stop line
  {
    // Lives only in this block: nothing here flushes it by hand, and its life must end before
    // `sink.text` is copied into the record.
    Output out(sink, setup.capacity);
    TextReport report(out, SourceLanguage::c, threshold, recorded_table_name);
    Recorder recorder(record.seen);
    ScanReceivers<TextReport, Recorder> receivers(report, recorder);
    LineBuffer line_buffer = blank_line;
    try {
      filter_table(source, line_buffer, threshold, record.profile, receivers, setup.reading);
      stopped = !record.seen.empty() && record.seen.back().kind == ScanRecord::Seen::Kind::stop;
    } catch (const BadNumber& failure) {
      record.failure = placed("BadNumber " + failure.text(), failure);
    } catch (const Failure& failure) {
      record.failure = placed(failure.what(), failure);
    }
  }
  record.report = sink.text;
  record.line_number = source.line_number();
  // Asked after the line number is taken, because the search reads on past the stop line.
  if (stopped) record.text_after = source.line_of_text_after();
  return record;
}

}  // namespace vorndal
