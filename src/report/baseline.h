#pragma once
// The baseline: the JSON summary of an earlier run, against which this run's routine rows are
// told apart as new, worse, the same or better, so that a gate can count only what got worse.
// Read as it streams in, into compact rows (`baseline_rows.h`); the comparison is
// `comparison.h`'s.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "report/baseline_rows.h"
#include "report/source_language.h"
#include "text/byte_stream.h"
#include "text/failure.h"
#include "text/integer_text.h"

namespace vorndal {

/// A baseline that cannot be compared with: not JSON, not shaped like a summary of this tool, of a
/// newer summary version, or made with a threshold above this run's. Its place names the
/// baseline's file as the user gave it and, where the fault lies at a point of the text, the line
/// (from 1; 0 when none); `column()` is then the byte in that line (from 1; 0 when none).
/// `reason()` says what is wrong, to follow the place in a diagnostic.
class BadBaseline : public Failure {
 public:
  BadBaseline(const std::string& reason, Place place, std::uint64_t column = 0);
  const std::string& reason() const { return reason_; }
  std::uint64_t column() const { return column_; }

 private:
  std::string reason_;
  std::uint64_t column_;
};

/// A baseline made with a threshold above this run's: it holds no rows between the two, so it
/// cannot tell an old routine there from a new one.
class BaselineThresholdAbove : public BadBaseline {
 public:
  BaselineThresholdAbove(Integer baseline_threshold, Integer threshold, Place place);
  Integer baseline_threshold() const { return baseline_threshold_; }
  Integer threshold() const { return threshold_; }

 private:
  Integer baseline_threshold_;
  Integer threshold_;
};

/// The one-line diagnostic of `failure`, without the tool's name before it: "base.json:3:17: "
/// (or "base.json:3: " without a column, "base.json: " without a line) and the reason.
std::string baseline_diagnostic(const BadBaseline& failure);

/// What a comparison needs of a baseline.
struct Baseline {
  std::string file{};     // its name as the user gave it, for diagnostics
  unsigned version = 1;   // its "version"; 1 for a summary written before there was one
  Integer threshold = 0;  // the threshold it was made with
  /// The language of the run it was made by; none when unknown (a summary without "language", or
  /// one whose "language" is neither "C" nor "Ada").
  std::optional<SourceLanguage> language = std::nullopt;
  BaselineRows rows{};  // in the order of its table
};

/// Reads the summary in `bytes`, of the file `file` (named as the user gave it), a piece at a
/// time, holding none of its text but the names of its rows. Takes a summary of version 2 and one
/// written before summaries had a version (no "version"; its rows have no "ext"). Reads "version"
/// (absent, or the whole number 2), "language" (the string "C" or "Ada"; anything else, or none,
/// leaves the language unknown, since a run needs it only to warn), "threshold" (a whole number
/// 0..32767) and "rows", a list of objects with "file" (a string or null), "ext" (a string or null;
/// required from version 2 on), "routine" (a string), "complexity" (a whole number -32768..32767)
/// and "line" (a whole number 0 or more). Every other field is left unread. Throws BadBaseline for
/// text that is not JSON (placed at the byte where the parser stopped, which is the first byte for
/// a text that does not begin as JSON, so that a file of something else is refused at once), for
/// anything but white space after the document ("text after the summary's end", placed at its
/// first byte, which may be a NUL: the text is read no further), for a member name met twice in
/// one object, in any object of the text ("duplicate member \"version\"", placed at the second
/// occurrence's name), for a field that is missing or of the wrong kind (placed at the value, or
/// the object that lacks it, and named as in "rows[2].complexity"; a field missing from the top
/// level is placed at no line), and for a version other than 2. Of these, the text's faults are
/// told first: not JSON or text after the document, then the first member met twice, then any
/// fault of the summary's shape. Throws what `bytes` throws (ReadError, Interrupted), and
/// std::bad_alloc when the rows do not fit in memory.
Baseline read_baseline(ByteStream& bytes, std::string_view file);

/// The same for the summary `text`, held in memory.
Baseline read_baseline(std::string_view text, std::string_view file);

/// Throws BaselineThresholdAbove when `baseline` was made with a threshold above `threshold`, so
/// that a run can refuse it before it scans; a comparison makes the same test.
void check_baseline_threshold(const Baseline& baseline, Integer threshold);

}  // namespace vorndal
