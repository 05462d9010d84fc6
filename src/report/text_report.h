#pragma once
// The text report, one receiver of the table scan: its fixed texts and the layout around the
// filtered table:
//   preamble       3 empty lines, language line, threshold line, 2 empty lines
//   heading block  empty line, title line, empty line, two column headings, empty line
//   body           source-file lines and the routine rows at or above the threshold
//   closing note   3 empty lines, 2 note lines, 3 empty lines
//   profile        the complexity profile section
// Every routine starts at the beginning of a line and leaves the report at the beginning of one.

#include <cstdint>
#include <string_view>

#include "filter/profile.h"
#include "filter/table_filter.h"
#include "report/source_language.h"
#include "text/integer_text.h"
#include "text/line_source.h"
#include "text/output.h"

namespace vorndal {

/// The preamble: which language and threshold this report was made with.
void write_preamble(Output& out_file, SourceLanguage language, Integer threshold);

/// The heading block, naming the table file as typed and the columns in the variant of `language`.
void write_table_heading(Output& out_file, SourceLanguage language, std::string_view table_name);

/// The note that follows the body, explaining source-file lines with no routine rows beneath.
void write_closing_note(Output& out_file);

/// Writes the profile section: the routine count, an empty line, the range heading and the twelve
/// range rows. A count wider than its field (8 characters for the routine count, 4 for a range) is
/// written in full, widening its row.
void write_profile(Output& out_file, const ComplexityProfile& profile);
/// The same for the command line's 64-bit counters.
void write_profile(Output& out_file, const WideComplexityProfile& profile);

/// Writes the report of one scan to `out_file` as the scan tells it: the preamble and the heading
/// block at the table's start, each source-file line exactly as read, each routine row at or above
/// the threshold as exactly positions 1..75 (cut after 75, blank-filled when shorter), and the
/// closing note and the profile section at the table's end. Throws what the writer throws.
class TextReport : public ScanReceiver {
 public:
  /// `table_name` names the table in the title line, as the user gave it; it must outlive the
  /// report.
  TextReport(Output& out_file, SourceLanguage language, Integer threshold,
             std::string_view table_name)
      : out_file_(out_file), language_(language), threshold_(threshold), table_name_(table_name) {}

  void table_start();
  void source_file(std::uint64_t /*line_number*/, std::string_view text) {
    // Copied as 100 bytes, which the scan's lines always have after their start.
    out_file_.put_short_line<line_width>(text);
  }
  void routine_at_or_above(std::uint64_t /*line_number*/, std::string_view text,
                           Integer /*complexity*/) {
    out_file_.put_padded_line<table_layout::routine_row_width>(text);
  }
  template <class Profile>
  void table_end(const Profile& profile) {
    write_closing_note(out_file_);
    write_profile(out_file_, profile);
  }

 private:
  Output& out_file_;
  SourceLanguage language_;
  Integer threshold_;
  std::string_view table_name_;
};

}  // namespace vorndal
