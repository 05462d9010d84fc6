#include "report/markdown_summary.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/summary_document.h"

namespace vorndal {

namespace {

constexpr std::string_view hex_digits = "0123456789abcdef";

// The ASCII characters that take a backslash: each can open or close an inline construct of GFM
// (an escape, a code span, emphasis, a link or image, a table cell, strikethrough), a math span
// or a heading's closing sequence, or start an autolink (a scheme's ':', an address's '@').
bool takes_backslash(char c) {
  return std::string_view("\\`*_[]|~$#!:@").find(c) != std::string_view::npos;
}

// "\x1b": the visible code of a control character.
void put_control_code(std::string& text, unsigned code) {
  text += "\\x";
  text += hex_digits[code >> 4];
  text += hex_digits[code & 0xF];
}

}  // namespace

std::string markdown_text(std::string_view bytes) {
  const std::string utf8 = summary_text(bytes);
  std::string text;
  text.reserve(utf8.size() + utf8.size() / 4);
  bool in_code_span = false;  // a run of control characters is being shown
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    const bool c1 = b == 0xC2 && i + 1 < utf8.size() &&
                    static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
    if (b < 0x20 || b == 0x7F || c1) {
      if (!in_code_span) text += '`';
      in_code_span = true;
      if (c1) {
        put_control_code(text, static_cast<unsigned char>(utf8[++i]));
      } else {
        put_control_code(text, b);
      }
      continue;
    }
    if (in_code_span) text += '`';
    in_code_span = false;
    const char c = utf8[i];
    if (c == '<') {
      text += "&lt;";
    } else if (c == '>') {
      text += "&gt;";
    } else if (c == '&') {
      text += "&amp;";
    } else if (takes_backslash(c) || (c == '.' && i >= 3 && utf8.compare(i - 3, 3, "www") == 0)) {
      text += '\\';
      text += c;
    } else {
      text += c;
    }
  }
  if (in_code_span) text += '`';
  return text;
}

namespace {

// One routine row of the selection, made when it enters it.
struct ShownRow {
  // The order of the table: `pressing` rows (new or worse against a baseline, every row without
  // one) first, then the highest complexity, then table order (`order`, the row's place among those
  // told).
  bool pressing = true;
  Integer complexity = 0;
  std::uint64_t order = 0;
  std::uint64_t line = 0;
  std::optional<SourceFileName> file{};  // none for a row with no source-file line above it
  std::string routine{};
  std::optional<RowComparison> comparison{};
};

// True when `a` stands above `b` in the summary's table.
bool stands_before(const ShownRow& a, const ShownRow& b) {
  if (a.pressing != b.pressing) return a.pressing;
  if (a.complexity != b.complexity) return a.complexity > b.complexity;
  return a.order < b.order;
}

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

template <class Number>
void put_number(Output& out, Number value) {
  char digits[24];
  out.put(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value).ptr));
}

// "1 routine", "4 routines".
void put_counted(Output& out, std::uint64_t count, std::string_view one, std::string_view more) {
  put_number(out, count);
  out.put(" ");
  out.put(count == 1 ? one : more);
}

class MarkdownSink final : public FindingsSink {
 public:
  explicit MarkdownSink(Output& out) : out_(out) { shown_.reserve(markdown_rows); }

  void row(const FoundRow& row) override;
  void finish(const RunFacts& facts) override;

 private:
  void write_table(bool compared);

  Output& out_;
  // The best `markdown_rows` rows so far, a heap whose front is the one that stands last.
  std::vector<ShownRow> shown_;
  std::uint64_t told_ = 0;
};

void MarkdownSink::row(const FoundRow& row) {
  const RowComparison* const comparison = row.comparison();
  ShownRow candidate{
      .pressing = comparison == nullptr || counts_against_baseline(comparison->change),
      .complexity = row.complexity(),
      .order = told_++};
  if (shown_.size() == markdown_rows) {
    if (!stands_before(candidate, shown_.front())) return;
    std::pop_heap(shown_.begin(), shown_.end(), stands_before);
    shown_.pop_back();
  }
  candidate.line = row.line();
  candidate.file = row.source_file();
  candidate.routine = row.routine();
  if (comparison != nullptr) candidate.comparison = *comparison;
  shown_.push_back(std::move(candidate));
  std::push_heap(shown_.begin(), shown_.end(), stands_before);
}

void MarkdownSink::finish(const RunFacts& facts) {
  out_.put("## vorndal-filter: ");
  out_.put(markdown_text(facts.table));
  out_.put("\n\n");
  put_counted(out_, facts.routines, "routine", "routines");
  out_.put(", ");
  put_number(out_, facts.at_or_above);
  out_.put(" at or above the threshold ");
  put_number(out_, facts.threshold);
  out_.put(".");
  if (facts.comparison) {
    const ComparisonCounts& counts = facts.comparison->counts;
    out_.put(" Against the baseline ");
    out_.put(markdown_text(facts.comparison->baseline_file));
    const std::pair<std::uint64_t, std::string_view> classes[] = {{counts.new_routines, " new, "},
                                                                  {counts.worse, " worse, "},
                                                                  {counts.same, " same, "},
                                                                  {counts.better, " better, "},
                                                                  {counts.gone, " gone."}};
    out_.put(": ");
    for (const auto& [count, name] : classes) {
      put_number(out_, count);
      out_.put(name);
    }
  }
  out_.put("\n\n");
  if (shown_.empty()) {
    out_.put("No routine is at or above the threshold.\n");
    return;
  }
  write_table(facts.comparison.has_value());
  if (facts.at_or_above > shown_.size()) {
    out_.put("\n");
    put_counted(out_, facts.at_or_above - shown_.size(), "more routine", "more routines");
    out_.put(" at or above the threshold not shown: the table holds the first ");
    put_number(out_, markdown_rows);
    out_.put(facts.comparison ? ", the new and worse ones first, then" : ",");
    out_.put(" from the highest complexity down.\n");
  }
}

void MarkdownSink::write_table(bool compared) {
  std::sort_heap(shown_.begin(), shown_.end(), stands_before);
  out_.put(compared ? "| File | Routine | Complexity | Change | Baseline | Line |\n"
                      "| :--- | :--- | ---: | :--- | ---: | ---: |\n"
                    : "| File | Routine | Complexity | Line |\n"
                      "| :--- | :--- | ---: | ---: |\n");
  for (const ShownRow& row : shown_) {
    out_.put("| ");
    if (row.file) {
      // As the reader knows a source file: its name, and its extension after a dot, each read as
      // UTF-8 or Latin-1 on its own, as the JSON summary reads them.
      out_.put(markdown_text(row.file->file));
      if (!row.file->ext.empty()) {
        out_.put(".");
        out_.put(markdown_text(row.file->ext));
      }
    } else {
      out_.put("*none*");
    }
    out_.put(" | ");
    out_.put(markdown_text(row.routine));
    out_.put(" | ");
    put_number(out_, row.complexity);
    out_.put(" | ");
    if (row.comparison) {
      out_.put(change_name(row.comparison->change));
      out_.put(" | ");
      if (row.comparison->baseline_complexity) {
        put_number(out_, *row.comparison->baseline_complexity);
        out_.put(" ");
      }
      out_.put("| ");
    }
    put_number(out_, row.line);
    out_.put(" |\n");
  }
}

}  // namespace

std::unique_ptr<FindingsSink> markdown_sink(Output& out) {
  return std::make_unique<MarkdownSink>(out);
}

}  // namespace vorndal
