#include "report/baseline.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "report/baseline_below.h"
#include "report/baseline_top.h"
#include "report/baseline_values.h"
#include "report/json_feed.h"
#include "report/member_names.h"
#include "report/summary_fields.h"

namespace vorndal {

namespace {

using nlohmann::json;
namespace field = summary_fields;
using baseline_values::BelowLists;
using baseline_values::Fault;
using baseline_values::RowFields;
using baseline_values::TopMembers;
using baseline_values::Value;
using baseline_values::wrong_kind;

// "base.json:3:17: reason", without the parts the place lacks.
std::string placed(const std::string& reason, const Place& place, std::uint64_t column) {
  std::string text = place.file;
  if (place.line > 0) {
    text += ':' + std::to_string(place.line);
    if (column > 0) text += ':' + std::to_string(column);
  }
  return text + ": " + reason;
}

// The parser's own words, without its code and its count of lines and columns: "syntax error
// while parsing value - unexpected end of input; expected '[', '{', or a literal".
std::string parser_reason(std::string_view what) {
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

// A member's name as a diagnostic quotes it: in JSON's quotes and escapes, a long one cut short.
std::string quoted_name(std::string_view name) {
  constexpr std::size_t longest = 64;
  std::string shown(name.substr(0, longest));
  if (name.size() > longest) {
    // Cut before a character that the cut would split (the parser has checked the UTF-8).
    while (!shown.empty() && (static_cast<unsigned char>(name[shown.size()]) & 0xC0) == 0x80) {
      shown.pop_back();
    }
  }
  std::string text = json(shown).dump(-1, ' ', false, json::error_handler_t::replace);
  if (name.size() > longest) text.insert(text.size() - 1, "...");
  return text;
}

// Follows the parser's events through the summary, keeping the members it reads and the rows as
// they pass, and the first fault of the rows under each version (whose member may come last).
class SummaryReader {
 public:
  SummaryReader(JsonFeed& feed, std::string_view file) : feed_(feed), file_(file) {}

  Baseline read() {
    // The parser takes a NUL between two tokens for the text's end: after a document, it is text
    // after the document, which the parser has not seen.
    if (json::sax_parse(feed_.begin(), feed_.end(), this) && !not_json_) {
      if (const std::optional<TextPoint> nul = feed_.nul_taken_last()) not_json_ = text_after(*nul);
    }
    if (not_json_) refuse(*not_json_);
    if (duplicate_) refuse(*duplicate_);
    if (top_.kind != Value::Kind::object) refuse(*wrong_kind("the summary", top_, "an object"));
    baseline_.file = file_;
    if (const std::optional<Fault> fault = members_.settle(baseline_)) refuse(*fault);
    if (const std::optional<Fault>& fault = row_fault_[baseline_.version - 1]) refuse(*fault);
    if (baseline_.version >= 3) {
      // The names of a version 3 summary are the table's bytes, and its routines below the
      // threshold stand in their own lists.
      for (const auto& [index, row] : bytes_rows_) {
        baseline_.rows.rename(index, {.file = row.file,
                                      .ext = row.ext,
                                      .routine = row.routine,
                                      .complexity = row.complexity,
                                      .line = row.line});
      }
      if (const std::optional<Fault> fault = members_.below_fault()) refuse(*fault);
      if (const std::optional<Fault> fault = below_lists_.fault()) refuse(*fault);
      if (const std::optional<Fault> fault = below_lists_.add_to(baseline_.rows)) refuse(*fault);
    }
    return std::move(baseline_);
  }

  bool null() {
    if (passed_over()) return true;
    return scalar({.kind = Value::Kind::null}, nullptr);
  }
  bool boolean(bool) {
    if (passed_over()) return true;
    return scalar({.kind = Value::Kind::boolean}, nullptr);
  }
  bool number_integer(json::number_integer_t number) {
    if (passed_over()) return true;
    return scalar({.kind = Value::Kind::integer, .integer = number}, nullptr);
  }
  bool number_unsigned(json::number_unsigned_t number) {
    if (passed_over()) return true;
    return scalar({.kind = Value::Kind::unsigned_integer, .unsigned_integer = number}, nullptr);
  }
  bool number_float(json::number_float_t number, const std::string&) {
    if (passed_over()) return true;
    return scalar({.kind = Value::Kind::floating, .floating = number}, nullptr);
  }
  bool string(std::string& text) {
    if (passed_over()) return true;
    return scalar({.kind = Value::Kind::string}, &text);
  }
  bool binary(json::binary_t&) { return scalar({}, nullptr); }

  bool start_object(std::size_t) {
    const Value value = arrived(Value::Kind::object);
    names_.open();
    if (depth_ == 0) {
      top_ = value;
    } else if (depth_ == 1 && top_is_object()) {
      member(value, nullptr);
    } else if (depth_ == 2 && in_rows_) {
      row_fields_.start(row_count_++, value.at);
      in_row_ = true;
    } else if (depth_ == 3 && in_row_) {
      row_fields_.set(row_member_, value);
    } else if (depth_ == 2 && in_list_ == List::files) {
      below_lists_.file_start(value.at);
      in_entry_ = true;
    } else if (depth_ == 2 && in_list_ == List::below) {
      below_lists_.entry_not_array(value);
    } else if (depth_ == 3 && in_entry_) {
      entry_value(value, nullptr);
    }
    ++depth_;
    return true;
  }
  bool start_array(std::size_t) {
    const Value value = arrived(Value::Kind::array);
    if (depth_ == 0) {
      top_ = value;
    } else if (depth_ == 1 && top_is_object()) {
      member(value, nullptr);
      if (members_.member() == TopMembers::rows) {
        in_rows_ = true;
        row_count_ = 0;
        baseline_.rows = BaselineRows();
        row_fault_ = {};
        bytes_rows_.clear();
      } else if (members_.member() == TopMembers::below_files) {
        in_list_ = List::files;
        below_lists_.files_start();
      } else if (members_.member() == TopMembers::below) {
        in_list_ = List::below;
        below_lists_.entries_start();
      }
    } else if (depth_ == 2 && in_rows_) {
      element(value);
    } else if (depth_ == 3 && in_row_) {
      row_fields_.set(row_member_, value);
    } else if (depth_ == 2 && in_list_ == List::below) {
      below_lists_.entry_start(value.at);
      in_entry_ = true;
    } else if (depth_ == 2 && in_list_ == List::files) {
      below_lists_.file_not_object(value);
    } else if (depth_ == 3 && in_entry_) {
      entry_value(value, nullptr);
    }
    // The elements of an array this deep are passed over, unread.
    if (depth_ >= 3) feed_.pass_plain_numbers();
    ++depth_;
    return true;
  }
  // A member read is known again by its value, already there; every other name is looked up
  // among its object's others.
  bool key(std::string& name) {
    bool again = false;
    if (depth_ == 1) {
      members_.key(name);
      again = members_.member() == TopMembers::other || members_.member() == TopMembers::language
                  ? !names_.add(name)
                  : members_.kept_again();
    } else if (depth_ == 3 && in_row_) {
      row_member_ = RowFields::member_of(name);
      again = row_member_ == RowFields::other ? !names_.add(name) : row_fields_.has(row_member_);
    } else if (depth_ == 3 && in_entry_ && in_list_ == List::files) {
      below_lists_.file_key(name);
      again = !names_.add(name);
    } else {
      again = !names_.add(name);
    }
    if (again && !duplicate_) {
      duplicate_ =
          Fault{.reason = "duplicate member " + quoted_name(name), .at = feed_.value_start()};
    }
    feed_.mark();
    return true;
  }
  bool end_object() {
    names_.close();
    --depth_;
    next_value();
    if (depth_ == 2 && in_row_) {
      in_row_ = false;
      row_ended();
    } else if (depth_ == 2 && in_entry_) {
      in_entry_ = false;
      below_lists_.file_end();
    }
    return true;
  }
  bool end_array() {
    --depth_;
    next_value();
    if (depth_ == 1) {
      in_rows_ = false;
      in_list_ = List::none;
    } else if (depth_ == 2 && in_entry_) {
      in_entry_ = false;
      below_lists_.entry_end();
    }
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const json::exception& failure) {
    // The position counts the bytes taken, the last of which is where the parser stopped.
    const TextPoint stopped = feed_.point_of(feed_.text_offset(position > 0 ? position - 1 : 0));
    if (document_ended_) {
      not_json_ = text_after(feed_.after_end().value_or(stopped));
    } else {
      not_json_ = Fault{.reason = "not JSON: " + parser_reason(failure.what()), .at = stopped};
    }
    return false;
  }

 private:
  enum class List { none, files, below };

  bool top_is_object() const { return top_.kind == Value::Kind::object; }

  // A value has ended (a number: `number`): the next one is looked for, or after the document
  // only white space.
  void next_value(bool number = false) {
    if (depth_ > 0) {
      feed_.mark();
      return;
    }
    document_ended_ = true;
    if (number) {
      feed_.mark_end_after_number();
    } else {
      feed_.mark_end();
    }
  }

  static Fault text_after(TextPoint at) {
    return {.reason = "text after the summary's end", .at = at};
  }

  // Whether a scalar is one no member read is made of (most of them: the rows' "columns"), which
  // is then passed over at once.
  bool passed_over() {
    if (depth_ < 3 || (depth_ == 3 && (in_row_ || in_entry_))) return false;
    feed_.mark();
    return true;
  }

  Value arrived(Value::Kind kind) {
    Value value{.kind = kind, .at = feed_.value_start()};
    feed_.mark();
    return value;
  }

  bool scalar(Value value, const std::string* text) {
    value.at = feed_.value_start();
    next_value(value.kind == Value::Kind::integer || value.kind == Value::Kind::unsigned_integer ||
               value.kind == Value::Kind::floating);
    if (depth_ == 0) {
      top_ = value;
    } else if (depth_ == 1 && top_is_object()) {
      member(value, text);
    } else if (depth_ == 2 && in_rows_) {
      element(value);
    } else if (depth_ == 3 && in_row_) {
      if (text != nullptr) {
        row_fields_.set_text(row_member_, value, *text);
      } else {
        row_fields_.set(row_member_, value);
      }
    } else if (depth_ == 2 && in_list_ == List::files) {
      below_lists_.file_not_object(value);
    } else if (depth_ == 2 && in_list_ == List::below) {
      below_lists_.entry_not_array(value);
    } else if (depth_ == 3 && in_entry_) {
      entry_value(value, text);
    }
    return true;
  }

  // A value inside an entry of "below_files" or "below".
  void entry_value(const Value& value, const std::string* text) {
    if (in_list_ == List::files) {
      below_lists_.file_value(value, text);
    } else {
      below_lists_.entry_value(value, text);
    }
  }

  // The value of a top member: the array of "rows", "below_files" or "below" is not the one
  // being read until its '[' starts it anew.
  void member(const Value& value, const std::string* text) {
    members_.set(value, text);
    if (members_.member() == TopMembers::rows) in_rows_ = false;
    if (members_.member() == TopMembers::below_files || members_.member() == TopMembers::below) {
      in_list_ = List::none;
    }
  }

  // An entry of "rows" that is not an object.
  void element(const Value& value) {
    const std::size_t index = row_count_++;
    const std::optional<Fault> fault = wrong_kind(
        std::string(field::rows) + '[' + std::to_string(index) + ']', value, "an object");
    for (std::optional<Fault>& first : row_fault_) {
      if (!first) first = fault;
    }
  }

  // A row's object has ended: its fault is kept under each version, and the row while it and the
  // rows before it are sound under one of them, the one the summary may turn out to be; its
  // names' bytes, when it gives them, for version 3.
  void row_ended() {
    if (!row_fault_[0] && !row_fault_[1] && !row_fault_[2] && row_fields_.sound()) {
      baseline_.rows.push_back(row_fields_.row());
      return;
    }
    bool sound = false;
    for (unsigned version : {1u, 2u, 3u}) {
      std::optional<Fault>& first = row_fault_[version - 1];
      if (!first && !(first = row_fields_.check(version))) sound = true;
    }
    if (!sound) return;
    if (!row_fault_[2] && row_fields_.has_bytes()) {
      bytes_rows_.emplace_back(baseline_.rows.size(), row_fields_.bytes_row());
    }
    baseline_.rows.push_back(row_fields_.row());
  }

  [[noreturn]] void refuse(const Fault& fault) const {
    Place place{.file = std::string(file_)};
    std::uint64_t column = 0;
    if (fault.at) {
      place.line = fault.at->line;
      column = fault.at->column;
    }
    throw BadBaseline(fault.reason, std::move(place), column);
  }

  JsonFeed& feed_;
  std::string_view file_;
  Baseline baseline_{};
  std::optional<Fault> not_json_{};  // or text after the document
  bool document_ended_ = false;
  MemberNames names_{};
  std::optional<Fault> duplicate_{};  // the first member of a name met before in its object
  std::size_t depth_ = 0;             // the containers open
  Value top_{};
  TopMembers members_{};
  bool in_rows_ = false;       // inside the array of the latest "rows"
  bool in_row_ = false;        // inside one of its objects
  List in_list_ = List::none;  // inside the array of the latest "below_files" or "below"
  bool in_entry_ = false;      // inside one of its entries
  BelowLists below_lists_{};
  // The rows that give their names' bytes: their index and their names as bytes.
  std::vector<std::pair<std::size_t, BaselineRow>> bytes_rows_{};
  std::size_t row_count_ = 0;
  RowFields::Member row_member_ = RowFields::other;
  RowFields row_fields_{};
  // The first fault among the rows read as version 1, 2 and 3.
  std::array<std::optional<Fault>, 3> row_fault_{};
};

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

Baseline read_baseline(ByteStream& bytes, std::string_view file) {
  JsonFeed feed(bytes);
  return SummaryReader(feed, file).read();
}

Baseline read_baseline(std::string_view text, std::string_view file) {
  JsonFeed feed(text);
  return SummaryReader(feed, file).read();
}

void check_baseline_threshold(const Baseline& baseline, Integer threshold) {
  if (baseline.version < 3 && baseline.threshold > threshold) {
    throw BaselineThresholdAbove(baseline.threshold, threshold, Place{.file = baseline.file});
  }
}

}  // namespace vorndal
