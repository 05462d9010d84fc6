#pragma once
// The members at the top of a summary that a baseline is made of ("version", "threshold",
// "language", "rows", "below_files", "below"), as the reader of a baseline meets them: which
// member a name is, the value each had last, and their checks once the whole text is read.

#include <optional>
#include <string>
#include <string_view>

#include "report/baseline.h"
#include "report/baseline_values.h"

namespace vorndal::baseline_values {

/// The top members read. A member met twice is the reader's to refuse; here the later counts.
class TopMembers {
 public:
  enum Member { version, threshold, rows, language, below_files, below, other };

  /// The member a name at the top is, which the values that follow belong to.
  void key(std::string_view name);
  /// The member named last.
  Member member() const { return member_; }
  /// Whether the member named last has had a value already, when it is one kept as a value (not
  /// "language", kept as what it names, nor `other`, whose names the reader looks up itself).
  bool kept_again() const;
  /// The value of the member named last (`text` for a string): "language" names a language when
  /// it is "C" or "Ada"; any other, or no string, leaves it unknown.
  void set(const Value& value, const std::string* text);

  /// Sets `baseline`'s version, threshold and language; the first fault of "version",
  /// "threshold" and "rows" in that order (missing, of the wrong kind, a version newer than this
  /// tool reads or one never written).
  std::optional<Fault> settle(Baseline& baseline) const;
  /// The first fault of "below_files" and "below", which a summary of version 3 must have, each
  /// an array.
  std::optional<Fault> below_fault() const;

 private:
  Member member_ = other;
  Value values_[other]{};  // by member; the language's is not kept
  std::optional<SourceLanguage> language_{};
};

}  // namespace vorndal::baseline_values
