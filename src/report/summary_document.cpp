#include "report/summary_document.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "report/utf8.h"

namespace vorndal {

namespace {

// Members keep the order they are put in, the order the summary's contract lists.
using Json = nlohmann::ordered_json;

struct Range {
  std::string_view label;
  std::int64_t low;
  std::optional<std::int64_t> high;
};
constexpr std::array<Range, 12> ranges = {{
    {"1..5", 1, 5},
    {"6..10", 6, 10},
    {"11..15", 11, 15},
    {"16..20", 16, 20},
    {"21..25", 21, 25},
    {"26..30", 26, 30},
    {"31..35", 31, 35},
    {"36..40", 36, 40},
    {"41..45", 41, 45},
    {"46..50", 46, 50},
    {"51..100", 51, 100},
    {"101..", 101, std::nullopt},
}};

std::string_view change_name(Change change) {
  switch (change) {
    case Change::new_routine:
      return "new";
    case Change::worse:
      return "worse";
    case Change::same:
      return "same";
    case Change::better:
      return "better";
  }
  return "new";
}

Json text_or_null(const std::optional<std::string>& bytes) {
  return bytes ? Json(summary_text(*bytes)) : Json(nullptr);
}

template <class Number>
Json number_or_null(const std::optional<Number>& number) {
  return number ? Json(*number) : Json(nullptr);
}

Json row_object(const RoutineRecord& row, const RowComparison* comparison) {
  Json columns = Json::array();
  for (const std::optional<std::int64_t>& column : row.columns) {
    columns.push_back(number_or_null(column));
  }
  Json object = {
      {"line", row.line},
      {"file", text_or_null(row.file)},
      {"ext", text_or_null(row.ext)},
      {"routine", summary_text(row.routine)},
      {"complexity", row.complexity},
      {"columns", std::move(columns)},
  };
  if (comparison) {
    object["change"] = change_name(comparison->change);
    object["baseline_complexity"] = number_or_null(comparison->baseline_complexity);
  }
  return object;
}

Json baseline_object(const SummaryComparison& comparison) {
  Json gone_rows = Json::array();
  for (const GoneRow& row : comparison.gone) {
    gone_rows.push_back({
        {"line", row.line},
        {"file", text_or_null(row.file)},
        {"ext", text_or_null(row.ext)},
        {"routine", summary_text(row.routine)},
        {"complexity", row.complexity},
    });
  }
  return {
      {"file", summary_text(comparison.file)}, {"threshold", comparison.threshold},
      {"new", comparison.counts.new_routines}, {"worse", comparison.counts.worse},
      {"same", comparison.counts.same},        {"better", comparison.counts.better},
      {"gone", comparison.counts.gone},        {"gone_rows", std::move(gone_rows)},
  };
}

// A list written over several lines, one entry a line: one that holds objects.
bool is_list_of_objects(const Json& value) {
  return value.is_array() &&
         std::any_of(value.begin(), value.end(), [](const Json& v) { return v.is_object(); });
}

// Writes the top-level object and the objects among its members one member a line, lists of
// objects one entry a line, and every other value (the entries of those lists among them) compact.
void write_value(std::string& out, const Json& value, std::size_t depth) {
  if (value.is_object() ? depth > 1 : !is_list_of_objects(value)) {
    out += value.dump();
    return;
  }
  const std::string indent(2 * (depth + 1), ' ');
  const bool object = value.is_object();
  out += object ? "{\n" : "[\n";
  for (auto entry = value.begin(); entry != value.end(); ++entry) {
    out += indent;
    if (object) out += Json(entry.key()).dump() + ": ";
    write_value(out, entry.value(), depth + 1);
    out += std::next(entry) == value.end() ? "\n" : ",\n";
  }
  out += std::string(2 * depth, ' ');
  out += object ? '}' : ']';
}

}  // namespace

std::string summary_text(std::string_view bytes) {
  if (is_utf8(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(2 * bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      text += c;
    } else {
      // The byte is the code point U+0080..U+00FF, two bytes in UTF-8.
      text += static_cast<char>(0xC0 | b >> 6);
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

std::string summary_document(const SummaryFacts& facts) {
  Json profile = Json::array();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    profile.push_back({
        {"range", ranges[i].label},
        {"low", ranges[i].low},
        {"high", number_or_null(ranges[i].high)},
        {"count", facts.range_counts[i]},
    });
  }
  Json rows = Json::array();
  for (std::size_t i = 0; i < facts.rows.size(); ++i) {
    rows.push_back(
        row_object(facts.rows[i], facts.comparison ? &facts.comparison->rows[i] : nullptr));
  }
  Json summary = {
      {"version", summary_version},
      {"tool", "vorndal-filter " + std::string(facts.tool_version)},
      {"table", summary_text(facts.table)},
      {"threshold", facts.threshold},
      {"language", facts.language == SourceLanguage::ada ? "Ada" : "C"},
      {"routines", facts.routines},
      {"at_or_above", facts.at_or_above},
      {"profile", std::move(profile)},
      {"rows", std::move(rows)},
  };
  if (facts.comparison) summary["baseline"] = baseline_object(*facts.comparison);
  std::string text;
  write_value(text, summary, 0);
  text += '\n';
  return text;
}

namespace {

class SummarySink final : public FindingsSink {
 public:
  explicit SummarySink(Output& out) : out_(out) {}

  void row(const FoundRow& row) override {
    rows_.push_back(row.record());
    if (row.comparison() != nullptr) compared_.push_back(*row.comparison());
  }
  void gone(const GoneRow& row) override { gone_.push_back(row); }
  void finish(const RunFacts& facts) override {
    std::optional<SummaryComparison> against;
    if (facts.comparison) {
      against = SummaryComparison{.file = facts.comparison->baseline_file,
                                  .threshold = facts.comparison->baseline_threshold,
                                  .rows = compared_,
                                  .counts = facts.comparison->counts,
                                  .gone = gone_};
    }
    const SummaryFacts summary{.tool_version = facts.tool_version,
                               .table = facts.table,
                               .threshold = facts.threshold,
                               .language = facts.language,
                               .routines = facts.routines,
                               .range_counts = facts.range_counts,
                               .at_or_above = facts.at_or_above,
                               .rows = rows_,
                               .comparison = against ? &*against : nullptr};
    out_.put(summary_document(summary));
  }

 private:
  Output& out_;
  std::vector<RoutineRecord> rows_;
  std::vector<RowComparison> compared_;
  std::vector<GoneRow> gone_;
};

}  // namespace

std::unique_ptr<FindingsSink> summary_sink(Output& out) {
  return std::make_unique<SummarySink>(out);
}

}  // namespace vorndal
