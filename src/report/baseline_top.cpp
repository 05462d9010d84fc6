/*
 * Keeps the latest value of each known member at the top of a summary and checks them once reading
 * has ended. The name given to key decides where the next set puts its value, and kept_again must
 * be asked between the two. Afterwards settle fills the baseline and returns the first fault it
 * meets, while below_fault checks the remaining two arrays on its own.
 */
#include "report/baseline_top.h"

#include "report/summary_fields.h"

namespace vorndal::baseline_values {

namespace {

namespace field = summary_fields;

Fault missing(std::string_view key) {
  return {.reason = std::string(not_a_summary) + "no \"" + std::string(key) + '"', .at = {}};
}

}  // namespace

void TopMembers::key(std::string_view name) {
  member_ = name == field::version       ? version
            : name == field::threshold   ? threshold
            : name == field::rows        ? rows
            : name == field::language    ? language
            : name == field::below_files ? below_files
            : name == field::below       ? below
                                         : other;
}

// The tests for other and language come first because values_ has no element at index other, and
// the element of language stays empty. Asked after set, this would be true for a first value too.
bool TopMembers::kept_again() const {
  return member_ != other && member_ != language && values_[member_].present();
}

void TopMembers::set(const Value& value, const std::string* text) {
  if (member_ == other) return;
  if (member_ != language) {
    values_[member_] = value;
    return;
  }
  // Cleared first, so that a later unknown name or a value that is no string does not leave an
  // earlier language standing.
  language_ = std::nullopt;
  if (text == nullptr) return;
  if (*text == language_name(SourceLanguage::c)) language_ = SourceLanguage::c;
  if (*text == language_name(SourceLanguage::ada)) language_ = SourceLanguage::ada;
}

std::optional<Fault> TopMembers::settle(Baseline& baseline) const {
  // Set before the checks, so a returned fault can leave the baseline partly filled.
  baseline.language = language_;
  const Value& version_value = values_[version];
  if (version_value.present()) {
    const std::optional<std::int64_t> number = version_value.whole(0, count_highest);
    if (number && *number > static_cast<std::int64_t>(summary_version)) {
      return Fault{.reason = "summary version " + std::to_string(*number) +
                             " is newer than this vorndal-filter reads (" +
                             std::to_string(summary_version) + ")",
                   .at = version_value.at};
    }
    // An empty number, as from a string, 2.5 or -1, differs from both versions and is refused here
    // too, so the dereference below has a value.
    if (number != 2 && number != static_cast<std::int64_t>(summary_version)) {
      return wrong_kind(std::string(field::version), version_value,
                        "the whole number 2 or " + std::to_string(summary_version));
    }
    baseline.version = static_cast<unsigned>(*number);
  }
  const Value& threshold_value = values_[threshold];
  if (!threshold_value.present()) return missing(field::threshold);
  if (!threshold_value.whole(0, integer_highest)) {
    return wrong_kind(std::string(field::threshold), threshold_value,
                      "a whole number " + range_of(0, integer_highest));
  }
  // The range check above makes this narrowing lossless.
  baseline.threshold = static_cast<Integer>(threshold_value.number());
  if (!values_[rows].present()) return missing(field::rows);
  if (values_[rows].kind != Value::Kind::array) {
    return wrong_kind(std::string(field::rows), values_[rows], "an array");
  }
  return std::nullopt;
}

std::optional<Fault> TopMembers::below_fault() const {
  for (const auto& [member, key] :
       {std::pair{below_files, field::below_files}, std::pair{below, field::below}}) {
    if (!values_[member].present()) return missing(key);
    if (values_[member].kind != Value::Kind::array) {
      return wrong_kind(std::string(key), values_[member], "an array");
    }
  }
  return std::nullopt;
}

}  // namespace vorndal::baseline_values
