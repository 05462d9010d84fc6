#include "report/summary_document.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "filter/profile.h"
#include "report/json_string.h"
#include "report/utf8.h"
#include "text/byte_stream.h"

namespace vorndal {

namespace {

namespace field = summary_fields;

std::string_view change_name(Change change) {
  switch (change) {
    case Change::new_routine:
      return field::new_routines;
    case Change::worse:
      return field::worse;
    case Change::same:
      return field::same;
    case Change::better:
      return field::better;
  }
  return field::new_routines;
}

// The text of `bytes` when it needs care: `summary_text` of them, escaped.
[[gnu::noinline]] char* write_careful_text(char* to, std::string_view bytes) {
  return is_utf8(bytes) ? write_json_string(to, bytes) : write_json_string(to, summary_text(bytes));
}

// Writes one piece of the summary (an entry of a list, a head) into room reserved for it
// beforehand, so that no write of it checks for room.
class Piece {
 public:
  /// The room a piece needs whose texts from the table or the user hold `names` bytes: theirs,
  /// escaped, and ample room for the fixed parts, the tool's own texts and the numbers (the
  /// longest piece, the head, needs about 1,200 bytes of those).
  static constexpr std::size_t room_for(std::size_t names) {
    return 4096 + json_string_room(names);
  }

  explicit Piece(std::string& room, std::size_t size) : room_(room) {
    if (room_.size() < size) room_.resize(size);
    to_ = room_.data();
  }
  std::string_view text() const {
    return {room_.data(), static_cast<std::size_t>(to_ - room_.data())};
  }

  void put(std::string_view bytes) {
    std::memcpy(to_, bytes.data(), bytes.size());
    to_ += bytes.size();
  }
  void put(char c) { *to_++ = c; }
  void spaces(std::size_t count) {
    std::memset(to_, ' ', count);
    to_ += count;
  }
  // A member's name in a compact entry, after the separator from the one before: `,"name":`.
  void key(std::string_view name, bool first = false) {
    if (!first) put(',');
    put('"');
    put(name);
    put("\":");
  }
  // A member of an object written one member a line, at `indent` spaces: `  "name": `.
  void member(std::size_t indent, std::string_view name) {
    spaces(indent);
    put('"');
    put(name);
    put("\": ");
  }
  template <class Number>
  void number(Number value) {
    to_ = std::to_chars(to_, to_ + 24, value).ptr;
  }
  template <class Number>
  void number_or_null(const std::optional<Number>& value) {
    if (value) {
      number(*value);
    } else {
      put("null");
    }
  }
  // `bytes` as the JSON string of `summary_text(bytes)`; plain ASCII, by far the most common, as
  // it stands.
  void text(std::string_view bytes) {
    if (needs_care(bytes)) {
      to_ = write_careful_text(to_, bytes);
      return;
    }
    put('"');
    put(bytes);
    put('"');
  }
  void text_or_null(std::optional<std::string_view> bytes) {
    if (bytes) {
      text(*bytes);
    } else {
      put("null");
    }
  }
  // A text of the tool's own, ASCII.
  void plain_text(std::string_view text) { to_ = write_json_string(to_, text); }

 private:
  std::string& room_;
  char* to_;
};

// What one row of "rows" holds, from a found row or a record alike.
struct RowFields {
  std::uint64_t line;
  std::optional<std::string_view> file;
  std::optional<std::string_view> ext;
  std::string_view routine;
  Integer complexity;
  const RowColumns& columns;
  const RowComparison* comparison;
};

// The row's entry, after the separator from the one before it when it is not the first.
std::string_view row_entry(std::string& room, const RowFields& row, bool first) {
  Piece piece(room, Piece::room_for(row.file.value_or("").size() + row.ext.value_or("").size() +
                                    row.routine.size()));
  if (!first) piece.put(",\n");
  piece.spaces(4);
  piece.put('{');
  piece.key(field::line, true);
  piece.number(row.line);
  piece.key(field::file);
  piece.text_or_null(row.file);
  piece.key(field::ext);
  piece.text_or_null(row.ext);
  piece.key(field::routine);
  piece.text(row.routine);
  piece.key(field::complexity);
  piece.number(row.complexity);
  piece.key(field::columns);
  piece.put('[');
  for (std::size_t i = 0; i < row.columns.size(); ++i) {
    if (i > 0) piece.put(',');
    piece.number_or_null(row.columns[i]);
  }
  piece.put(']');
  if (row.comparison != nullptr) {
    piece.key(field::change);
    piece.plain_text(change_name(row.comparison->change));
    piece.key(field::baseline_complexity);
    piece.number_or_null(row.comparison->baseline_complexity);
  }
  piece.put('}');
  return piece.text();
}

// The gone row's entry, likewise.
std::string_view gone_entry(std::string& room, const GoneRow& row, bool first) {
  Piece piece(room, Piece::room_for(row.file.value_or("").size() + row.ext.value_or("").size() +
                                    row.routine.size()));
  if (!first) piece.put(",\n");
  piece.spaces(6);
  piece.put('{');
  piece.key(field::line, true);
  piece.number(row.line);
  piece.key(field::file);
  piece.text_or_null(row.file);
  piece.key(field::ext);
  piece.text_or_null(row.ext);
  piece.key(field::routine);
  piece.text(row.routine);
  piece.key(field::complexity);
  piece.number(row.complexity);
  piece.put('}');
  return piece.text();
}

// The member lines of the top-level object before "rows", its opening brace among them, up to
// the name of "rows".
std::string_view head(std::string& room, const RunFacts& facts) {
  Piece piece(room, Piece::room_for(facts.table.size() + facts.tool_version.size()));
  piece.put("{\n");
  piece.member(2, field::version);
  piece.number(summary_version);
  piece.put(",\n");
  piece.member(2, field::tool);
  piece.plain_text("vorndal-filter " + std::string(facts.tool_version));
  piece.put(",\n");
  piece.member(2, field::table);
  piece.text(facts.table);
  piece.put(",\n");
  piece.member(2, field::threshold);
  piece.number(facts.threshold);
  piece.put(",\n");
  piece.member(2, field::language);
  piece.plain_text(facts.language == SourceLanguage::ada ? "Ada" : "C");
  piece.put(",\n");
  piece.member(2, field::routines);
  piece.number(facts.routines);
  piece.put(",\n");
  piece.member(2, field::at_or_above);
  piece.number(facts.at_or_above);
  piece.put(",\n");
  piece.member(2, field::profile);
  piece.put("[\n");
  for (std::size_t i = 0; i < profile_range_table.size(); ++i) {
    const ProfileRange& range = profile_range_table[i];
    piece.spaces(4);
    piece.put('{');
    piece.key(field::range, true);
    piece.plain_text(range.label);
    piece.key(field::low);
    piece.number(range.low);
    piece.key(field::high);
    piece.number_or_null(range.high);
    piece.key(field::count);
    piece.number(facts.range_counts[i]);
    piece.put(i + 1 < profile_range_table.size() ? "},\n" : "}\n");
  }
  piece.put("  ],\n");
  piece.member(2, field::rows);
  return piece.text();
}

// The members of "baseline" before "gone_rows", from the separator after "rows", up to the name
// of "gone_rows".
std::string_view baseline_head(std::string& room, const ComparisonFacts& comparison) {
  Piece piece(room, Piece::room_for(comparison.baseline_file.size()));
  piece.put(",\n");
  piece.member(2, field::baseline);
  piece.put("{\n");
  piece.member(4, field::file);
  piece.text(comparison.baseline_file);
  piece.put(",\n");
  piece.member(4, field::threshold);
  piece.number(comparison.baseline_threshold);
  piece.put(",\n");
  const std::pair<std::string_view, std::uint64_t> counts[] = {
      {field::new_routines, comparison.counts.new_routines},
      {field::worse, comparison.counts.worse},
      {field::same, comparison.counts.same},
      {field::better, comparison.counts.better},
      {field::gone, comparison.counts.gone},
  };
  for (const auto& [name, count] : counts) {
    piece.member(4, name);
    piece.number(count);
    piece.put(",\n");
  }
  piece.member(4, field::gone_rows);
  return piece.text();
}

// A list of entries one a line whose entries stand in `entries`, closed at `indent` spaces: "[]"
// when there are none.
void put_list(Output& out, Spool& entries, std::size_t indent) {
  if (entries.empty()) {
    out.put("[]");
    return;
  }
  out.put("[\n");
  entries.copy_to(out);
  out.put("\n");
  out.put(std::string(indent, ' '));
  out.put("]");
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

SummaryWriter::SummaryWriter(Output& out, const Place& place, std::size_t memory_bound)
    : out_(out), rows_(place, memory_bound), gone_(place, memory_bound) {}

void SummaryWriter::row(const FoundRow& row) {
  const std::optional<SourceFileName>& source = row.source_file();
  const RowColumns columns = row.columns();
  rows_.append(
      row_entry(entry_,
                {.line = row.line(),
                 .file = source ? std::optional<std::string_view>(source->file) : std::nullopt,
                 .ext = source ? std::optional<std::string_view>(source->ext) : std::nullopt,
                 .routine = row.routine(),
                 .complexity = row.complexity(),
                 .columns = columns,
                 .comparison = row.comparison()},
                rows_.empty()));
}

void SummaryWriter::record_row(const RoutineRecord& row, const RowComparison* comparison) {
  rows_.append(row_entry(entry_,
                         {.line = row.line,
                          .file = row.file,
                          .ext = row.ext,
                          .routine = row.routine,
                          .complexity = row.complexity,
                          .columns = row.columns,
                          .comparison = comparison},
                         rows_.empty()));
}

void SummaryWriter::gone(const GoneRow& row) {
  gone_.append(gone_entry(entry_, row, gone_.empty()));
}

void SummaryWriter::finish(const RunFacts& facts) {
  out_.put(head(entry_, facts));
  put_list(out_, rows_, 2);
  if (facts.comparison) {
    out_.put(baseline_head(entry_, *facts.comparison));
    put_list(out_, gone_, 4);
    out_.put("\n  }");
  }
  out_.put("\n}\n");
}

std::unique_ptr<FindingsSink> summary_sink(Output& out, const Place& place) {
  return std::make_unique<SummaryWriter>(out, place);
}

namespace {

class TextSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

}  // namespace

std::string summary_document(const RunFacts& facts, std::span<const RoutineRecord> rows,
                             std::span<const RowComparison> compared,
                             std::span<const GoneRow> gone) {
  TextSink sink;
  {
    Output out(sink, 0);
    SummaryWriter writer(out, Place{.role = "summary", .file = "summary"});
    for (std::size_t i = 0; i < rows.size(); ++i) {
      writer.record_row(rows[i], compared.empty() ? nullptr : &compared[i]);
    }
    for (const GoneRow& row : gone) writer.gone(row);
    writer.finish(facts);
    out.flush();
  }
  return std::move(sink.text);
}

}  // namespace vorndal
