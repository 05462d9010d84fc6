#include "report/baseline.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "report/summary_document.h"

namespace vorndal {

namespace {

using nlohmann::json;

// "base.json:3:17: reason", without the parts the place lacks.
std::string placed(const std::string& reason, const Place& place, std::uint64_t column) {
  std::string text = place.file;
  if (place.line > 0) {
    text += ':' + std::to_string(place.line);
    if (column > 0) text += ':' + std::to_string(column);
  }
  return text + ": " + reason;
}

// ---- Where a value stands in the text -------------------------------------------------------

// The way from the top of the document to a value: member names and list indices.
using PathStep = std::variant<std::string, std::size_t>;
using Path = std::vector<PathStep>;

// "rows[2].complexity"; "the summary" for the top.
std::string path_name(const Path& path) {
  if (path.empty()) return "the summary";
  std::string name;
  for (const PathStep& step : path) {
    if (const auto* key = std::get_if<std::string>(&step)) {
      if (!name.empty()) name += '.';
      name += *key;
    } else {
      name += '[' + std::to_string(std::get<std::size_t>(step)) + ']';
    }
  }
  return name;
}

// An iterator over the text that counts the bytes the parser has taken through it.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, std::size_t* taken) : at_(at), taken_(taken) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    ++*taken_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  std::size_t* taken_;
};

// Follows the parser's events to find where the value at `target` begins (the last one, as the
// parser keeps the last of two members of one name), or where the parser stopped. When an event
// arrives, the parser has taken the bytes of the event's token, and for a number the byte after
// it, which is a blank, ',', ']' or '}'. Between two tokens that make events stand only blanks,
// ':' and ','; so a value begins at the first other byte after the previous event's bytes.
class Locator {
 public:
  Locator(std::string_view text, const Path& target) : text_(text), target_(target) {
    if (text.starts_with("\xEF\xBB\xBF")) token_end_ = 3;  // the parser passes over a BOM
  }

  /// The offset of the value or of the failure; none when neither was met.
  std::optional<std::size_t> run() {
    CountingIterator first(text_.data(), &taken_);
    CountingIterator last(text_.data() + text_.size(), &taken_);
    json::sax_parse(first, last, this);
    return found_;
  }

  bool null() { return scalar(); }
  bool boolean(bool) { return scalar(); }
  bool number_integer(json::number_integer_t) { return scalar(); }
  bool number_unsigned(json::number_unsigned_t) { return scalar(); }
  bool number_float(json::number_float_t, const std::string&) { return scalar(); }
  bool string(std::string&) { return scalar(); }
  bool binary(json::binary_t&) { return scalar(); }
  bool start_object(std::size_t) {
    value_begins();
    frames_.push_back({});
    return true;
  }
  bool key(std::string& name) {
    frames_.back().key = name;
    token_end_ = taken_;
    return true;
  }
  bool end_object() { return end_container(); }
  bool start_array(std::size_t) {
    value_begins();
    frames_.push_back({.in_list = true, .key = {}, .entries = 0});
    return true;
  }
  bool end_array() { return end_container(); }
  bool parse_error(std::size_t position, const std::string&, const json::exception&) {
    // The position counts the bytes taken, the last of which is where the parser stopped.
    found_ = position > 0 ? position - 1 : 0;
    return false;
  }

 private:
  struct Frame {
    bool in_list = false;
    std::string key;
    std::size_t entries = 0;
  };

  bool is_between_tokens(char c) const {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ':' || c == ',';
  }

  void value_begins() {
    if (!frames_.empty() && frames_.back().in_list) ++frames_.back().entries;
    std::size_t start = token_end_;
    while (start < text_.size() && is_between_tokens(text_[start])) ++start;
    if (at_target()) found_ = start;
    token_end_ = taken_;
  }

  bool at_target() const {
    if (frames_.size() != target_.size()) return false;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      const Frame& frame = frames_[i];
      const PathStep step = frame.in_list ? PathStep(frame.entries - 1) : PathStep(frame.key);
      if (step != target_[i]) return false;
    }
    return true;
  }

  bool scalar() {
    value_begins();
    return true;
  }

  bool end_container() {
    frames_.pop_back();
    token_end_ = taken_;
    return true;
  }

  std::string_view text_;
  const Path& target_;
  std::vector<Frame> frames_;
  std::size_t taken_ = 0;
  std::size_t token_end_ = 0;
  std::optional<std::size_t> found_;
};

// ---- Reading the summary --------------------------------------------------------------------

// "a string", "an array", or the number itself: what a diagnostic says a value is.
std::string described(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return value.dump();
    default:
      return "something else";
  }
}

// The value of a JSON number that is whole and within lowest..highest; none otherwise.
std::optional<std::int64_t> whole_number(const json& value, std::int64_t lowest,
                                         std::int64_t highest) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(highest)) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.get<std::int64_t>();
  if (number < lowest || number > highest) return std::nullopt;
  return number;
}

constexpr std::int64_t integer_lowest = std::numeric_limits<Integer>::min();
constexpr std::int64_t integer_highest = std::numeric_limits<Integer>::max();
constexpr std::string_view not_a_summary = "not a vorndal-filter summary: ";

class SummaryReader {
 public:
  SummaryReader(std::string_view text, std::string_view file) : text_(text), file_(file) {}

  Baseline read() {
    try {
      document_ = json::parse(text_);
    } catch (const json::exception& failure) {
      // Located by parsing again: the parse stops at the same byte, and tells it.
      refuse_at(Path{}, "not JSON: " + parser_reason(failure.what()));
    }
    Baseline baseline;
    baseline.file = file_;
    const Path top;
    if (!document_.is_object()) wrong_kind(top, document_, "an object");
    if (const json* version = member_if(document_, "version")) {
      const Path at{"version"};
      const std::optional<std::int64_t> number =
          whole_number(*version, 0, std::numeric_limits<std::int64_t>::max());
      if (number && *number > static_cast<std::int64_t>(summary_version)) {
        refuse_at(at, "summary version " + std::to_string(*number) +
                          " is newer than this vorndal-filter reads (" +
                          std::to_string(summary_version) + ")");
      }
      if (number != static_cast<std::int64_t>(summary_version)) {
        wrong_kind(at, *version, "the whole number " + std::to_string(summary_version));
      }
      baseline.version = summary_version;
    }
    baseline.threshold = static_cast<Integer>(
        whole_in(Path{"threshold"}, member(top, document_, "threshold"), 0, integer_highest));
    const Path rows_at{"rows"};
    const json& rows = member(top, document_, "rows");
    if (!rows.is_array()) wrong_kind(rows_at, rows, "an array");
    baseline.rows.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      baseline.rows.push_back(read_row(Path{"rows", i}, rows[i], baseline.version));
    }
    return baseline;
  }

 private:
  BaselineRow read_row(const Path& at, const json& row, unsigned version) {
    if (!row.is_object()) wrong_kind(at, row, "an object");
    const auto step = [&](std::string key) {
      Path path = at;
      path.emplace_back(std::move(key));
      return path;
    };
    BaselineRow read;
    read.file = optional_text(step("file"), member(at, row, "file"));
    read.routine = text(step("routine"), member(at, row, "routine"));
    read.complexity = static_cast<Integer>(whole_in(
        step("complexity"), member(at, row, "complexity"), integer_lowest, integer_highest));
    read.line = static_cast<std::uint64_t>(whole_in(step("line"), member(at, row, "line"), 0,
                                                    std::numeric_limits<std::int64_t>::max()));
    if (version >= 2) {
      read.ext = optional_text(step("ext"), member(at, row, "ext"));
    } else if (const json* ext = member_if(row, "ext")) {
      read.ext = optional_text(step("ext"), *ext);
    }
    return read;
  }

  static const json* member_if(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
  }

  const json& member(const Path& at, const json& object, const char* key) {
    if (const json* value = member_if(object, key)) return *value;
    const std::string reason = std::string(not_a_summary) +
                               (at.empty() ? "" : path_name(at) + " has ") + "no \"" + key + '"';
    if (at.empty()) throw BadBaseline(reason, Place{.file = std::string(file_)});
    refuse_at(at, reason);
  }

  std::int64_t whole_in(const Path& at, const json& value, std::int64_t lowest,
                        std::int64_t highest) {
    if (const std::optional<std::int64_t> number = whole_number(value, lowest, highest)) {
      return *number;
    }
    const std::string range =
        highest == std::numeric_limits<std::int64_t>::max()
            ? std::to_string(lowest) + " or more"
            : "from " + std::to_string(lowest) + " to " + std::to_string(highest);
    wrong_kind(at, value, "a whole number " + range);
  }

  std::string text(const Path& at, const json& value) {
    if (!value.is_string()) wrong_kind(at, value, "a string");
    return value.get<std::string>();
  }

  std::optional<std::string> optional_text(const Path& at, const json& value) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) wrong_kind(at, value, "a string or null");
    return value.get<std::string>();
  }

  [[noreturn]] void wrong_kind(const Path& at, const json& value, const std::string& expected) {
    refuse_at(at, std::string(not_a_summary) + path_name(at) + " is " + described(value) +
                      ", not " + expected);
  }

  // Throws BadBaseline with `reason`, placed where the value at `at` begins or, for a text that
  // is not JSON, where the parser stops.
  [[noreturn]] void refuse_at(const Path& at, const std::string& reason) {
    Place place{.file = std::string(file_)};
    std::uint64_t column = 0;
    if (const std::optional<std::size_t> offset = Locator(text_, at).run()) {
      const std::size_t stop = std::min(*offset, text_.size());
      const std::string_view before = text_.substr(0, stop);
      const std::size_t line_start = before.rfind('\n') + 1;  // 0 when there is none
      place.line = 1 + static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
      column = stop - line_start + 1;
    }
    throw BadBaseline(reason, std::move(place), column);
  }

  // The parser's own words, without its code and its count of lines and columns: "syntax error
  // while parsing value - unexpected end of input; expected '[', '{', or a literal".
  static std::string parser_reason(std::string_view what) {
    if (const std::size_t code_end = what.find("] "); code_end != std::string_view::npos) {
      what.remove_prefix(code_end + 2);
    }
    if (what.starts_with("parse error")) {
      if (const std::size_t words = what.find(": "); words != std::string_view::npos) {
        what.remove_prefix(words + 2);
      }
    }
    return std::string(what);
  }

  std::string_view text_;
  std::string_view file_;
  json document_;
};

// ---- Comparing ------------------------------------------------------------------------------

// A row as matching sees it: names as the summary holds them, and the ordinal among the rows of
// the same names.
struct MatchKey {
  std::optional<std::string> file;
  std::optional<std::string> ext;
  std::string routine;
  std::uint64_t ordinal = 0;
  auto operator<=>(const MatchKey&) const = default;
};

// Numbers rows by their names: the first row of given names is 0, the next 1, and so on.
class Ordinals {
 public:
  MatchKey key(std::optional<std::string> file, std::optional<std::string> ext,
               std::string routine) {
    MatchKey key{.file = std::move(file), .ext = std::move(ext), .routine = std::move(routine)};
    key.ordinal = seen_[key]++;
    return key;
  }

 private:
  std::map<MatchKey, std::uint64_t> seen_;  // keyed with ordinal 0
};

// A row's names as the summary writes them, which is how a baseline holds them.
struct SummaryNames {
  std::optional<std::string> file;
  std::optional<std::string> ext;
  std::string routine;
};

std::optional<std::string> summary_text_of(const std::optional<std::string>& bytes) {
  if (!bytes) return std::nullopt;
  return summary_text(*bytes);
}

SummaryNames summary_names(const RoutineRecord& row) {
  return {.file = summary_text_of(row.file),
          .ext = summary_text_of(row.ext),
          .routine = summary_text(row.routine)};
}

}  // namespace

BadBaseline::BadBaseline(const std::string& reason, Place place, std::uint64_t column)
    : Failure(placed(reason, place, column), place), reason_(reason), column_(column) {}

BaselineThresholdAbove::BaselineThresholdAbove(Integer baseline_threshold, Integer threshold,
                                               Place place)
    : BadBaseline("baseline made with threshold " + std::to_string(baseline_threshold) +
                      ", above this run's threshold " + std::to_string(threshold) +
                      " (it holds no routine rows below " + std::to_string(baseline_threshold) +
                      ")",
                  std::move(place)),
      baseline_threshold_(baseline_threshold),
      threshold_(threshold) {}

std::string baseline_diagnostic(const BadBaseline& failure) {
  return placed(failure.reason(), failure.place(), failure.column());
}

Baseline read_baseline(std::string_view text, std::string_view file) {
  return SummaryReader(text, file).read();
}

void check_baseline_threshold(const Baseline& baseline, Integer threshold) {
  if (baseline.threshold > threshold) {
    throw BaselineThresholdAbove(baseline.threshold, threshold, Place{.file = baseline.file});
  }
}

ComparisonResult compare(std::span<const RoutineRecord> rows, Integer threshold,
                         const Baseline& baseline) {
  check_baseline_threshold(baseline, threshold);
  constexpr std::size_t unmatched = std::numeric_limits<std::size_t>::max();

  // The baseline's rows that take part, keyed in two sets: those that know their extension, and
  // those matched on the file name alone.
  std::map<MatchKey, std::size_t> with_ext;
  std::map<MatchKey, std::size_t> without_ext;
  {
    Ordinals with_ext_ordinals;
    Ordinals without_ext_ordinals;
    for (std::size_t i = 0; i < baseline.rows.size(); ++i) {
      const BaselineRow& row = baseline.rows[i];
      if (row.complexity < threshold) continue;
      if (row.ext) {
        with_ext.emplace(with_ext_ordinals.key(row.file, row.ext, row.routine), i);
      } else {
        without_ext.emplace(without_ext_ordinals.key(row.file, std::nullopt, row.routine), i);
      }
    }
  }

  // This run's rows: first on all three names, then those left on file and routine.
  std::vector<SummaryNames> names;
  names.reserve(rows.size());
  for (const RoutineRecord& row : rows) names.push_back(summary_names(row));
  std::vector<std::size_t> match(rows.size(), unmatched);
  {
    Ordinals ordinals;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto found = with_ext.find(ordinals.key(names[i].file, names[i].ext, names[i].routine));
      if (found != with_ext.end()) match[i] = found->second;
    }
  }
  {
    Ordinals ordinals;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (match[i] != unmatched) continue;
      const auto found =
          without_ext.find(ordinals.key(names[i].file, std::nullopt, names[i].routine));
      if (found != without_ext.end()) match[i] = found->second;
    }
  }

  std::vector<bool> taken(baseline.rows.size(), false);
  ComparisonResult result;
  result.rows.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    RowComparison row;
    if (match[i] == unmatched) {
      ++result.counts.new_routines;
    } else {
      taken[match[i]] = true;
      const Integer before = baseline.rows[match[i]].complexity;
      row.baseline_complexity = before;
      if (rows[i].complexity > before) {
        row.change = Change::worse;
        ++result.counts.worse;
      } else if (rows[i].complexity == before) {
        row.change = Change::same;
        ++result.counts.same;
      } else {
        row.change = Change::better;
        ++result.counts.better;
      }
    }
    result.rows.push_back(row);
  }
  for (std::size_t i = 0; i < baseline.rows.size(); ++i) {
    if (!taken[i] && baseline.rows[i].complexity >= threshold)
      result.gone.push_back(baseline.rows[i]);
  }
  result.counts.gone = result.gone.size();
  return result;
}

}  // namespace vorndal
