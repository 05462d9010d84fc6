#include "report/summary_document.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "filter/profile.h"
#include "report/summary_piece.h"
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

// A row's "file", "ext" and "routine" members, each with its bytes when they are not UTF-8.
void names(Piece& piece, std::optional<std::string_view> file, std::optional<std::string_view> ext,
           std::string_view routine) {
  piece.name_member(field::file, field::file_bytes, file);
  piece.name_member(field::ext, field::ext_bytes, ext);
  piece.name_member(field::routine, field::routine_bytes, routine);
}

// The members an entry of a row list begins with, after the separator from the entry before it
// and the list's indent: its line, names and complexity. Inlined into each entry's writer, which
// runs once a row: as a call of its own it cost the summary about 4% more instructions.
[[gnu::always_inline]] inline void open_row_entry(Piece& piece, std::size_t indent, bool first,
                                                  std::uint64_t line,
                                                  std::optional<std::string_view> file,
                                                  std::optional<std::string_view> ext,
                                                  std::string_view routine, Integer complexity) {
  if (!first) piece.put(",\n");
  piece.spaces(indent);
  piece.put('{');
  piece.key(field::line, true);
  piece.number(line);
  names(piece, file, ext, routine);
  piece.key(field::complexity);
  piece.number(complexity);
}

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
  open_row_entry(piece, 4, first, row.line, row.file, row.ext, row.routine, row.complexity);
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

// A baseline's row (gone, or one that fell below the threshold with its complexity now and its
// baseline complexity), likewise.
std::string_view baseline_entry(std::string& room, const GoneRow& row, bool first,
                                const RowComparison* fell = nullptr) {
  Piece piece(room, Piece::room_for(row.file.value_or("").size() + row.ext.value_or("").size() +
                                    row.routine.size()));
  open_row_entry(piece, 6, first, row.line, row.file, row.ext, row.routine, row.complexity);
  if (fell != nullptr) {
    piece.key(field::baseline_complexity);
    piece.number_or_null(fell->baseline_complexity);
    piece.key(field::change);
    piece.plain_text(change_name(fell->change));
  }
  piece.put('}');
  return piece.text();
}

// An entry of "below_files": a source file's names.
std::string_view below_file_entry(std::string& room, const SourceFileName& file, bool first) {
  Piece piece(room, Piece::room_for(file.file.size() + file.ext.size()));
  if (!first) piece.put(",\n");
  piece.spaces(4);
  piece.put('{');
  piece.name_member(field::file, field::file_bytes, file.file, true);
  piece.name_member(field::ext, field::ext_bytes, file.ext);
  piece.put('}');
  return piece.text();
}

// An entry of "below": [file, routine, complexity, line], the file an index of "below_files" or
// null, and the routine's bytes after them when they are not UTF-8.
std::string_view below_entry(std::string& room, std::optional<std::uint64_t> file,
                             std::string_view routine, Integer complexity, std::uint64_t line,
                             bool first) {
  Piece piece(room, Piece::room_for(routine.size()));
  if (!first) piece.put(",\n");
  piece.spaces(4);
  piece.put('[');
  piece.number_or_null(file);
  piece.put(',');
  piece.text(routine);
  piece.put(',');
  piece.number(complexity);
  piece.put(',');
  piece.number(line);
  if (needs_care(routine) && !is_utf8(routine)) {
    piece.put(',');
    piece.bytes_text(routine);
  }
  piece.put(']');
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
    : out_(out),
      rows_(place, memory_bound),
      below_files_(place, memory_bound),
      below_(place, memory_bound),
      gone_(place, memory_bound),
      better_(place, memory_bound) {}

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

void SummaryWriter::below(const FoundRow& row) {
  const std::optional<SourceFileName>& source = row.source_file();
  std::optional<std::uint64_t> file;
  if (source) {
    // The rows of one source file stand together: its entry is made at the first of them.
    if (below_file_count_ == 0 || below_file_ != *source) {
      below_file_.file = source->file;
      below_file_.ext = source->ext;
      below_files_.append(below_file_entry(entry_, below_file_, below_file_count_ == 0));
      ++below_file_count_;
    }
    file = below_file_count_ - 1;
  }
  below_.append(
      below_entry(entry_, file, row.routine(), row.complexity(), row.line(), below_.empty()));
}

void SummaryWriter::fell_below(const FoundRow& row) {
  const std::optional<SourceFileName>& source = row.source_file();
  GoneRow& held = better_row_;
  held.file.reset();
  held.ext.reset();
  if (source) {
    held.file = source->file;
    held.ext = source->ext;
  }
  held.routine = row.routine();
  held.complexity = row.complexity();
  held.line = row.line();
  better_.append(baseline_entry(entry_, held, better_.empty(), row.comparison()));
}

void SummaryWriter::gone(const GoneRow& row) {
  gone_.append(baseline_entry(entry_, row, gone_.empty()));
}

void SummaryWriter::finish(const RunFacts& facts) {
  out_.put(head(entry_, facts));
  put_list(out_, rows_, 2);
  out_.put(",\n  \"");
  out_.put(field::below_files);
  out_.put("\": ");
  put_list(out_, below_files_, 2);
  out_.put(",\n  \"");
  out_.put(field::below);
  out_.put("\": ");
  put_list(out_, below_, 2);
  if (facts.comparison) {
    out_.put(baseline_head(entry_, *facts.comparison));
    put_list(out_, gone_, 4);
    out_.put(",\n    \"");
    out_.put(field::better_rows);
    out_.put("\": ");
    put_list(out_, better_, 4);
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
