#include "report/comparison.h"

#include <bit>
#include <functional>
#include <new>

#include "report/summary_document.h"
#include "report/utf8.h"
#include "text/interrupts.h"

namespace vorndal {

namespace {

// Rows between two looks for an interrupt.
constexpr std::uint64_t rows_between_checks = 4096;

std::size_t mixed(std::size_t hash, std::size_t part) {
  return hash ^ (part + 0x9E3779B97F4A7C15u + (hash << 6) + (hash >> 2));
}

std::size_t hash_of(std::optional<std::string_view> name) {
  return name ? std::hash<std::string_view>()(*name) : 0x51ED270Bu;
}

}  // namespace

Comparison::Comparison(const Baseline& baseline, Integer threshold)
    : baseline_(&baseline), threshold_(threshold) {
  check_baseline_threshold(baseline, threshold);
  const BaselineRows& rows = baseline.rows;
  if (rows.size() >= none) throw std::bad_alloc();
  std::size_t with_ext = 0;
  std::size_t without_ext = 0;
  for (const BaselineRowView row : rows) {
    if (row.complexity < threshold) continue;
    ++(row.ext ? with_ext : without_ext);
  }
  // At most half full, so that a look-up meets few other keys.
  with_ext_.slots.resize(std::bit_ceil(2 * with_ext + 1));
  without_ext_.slots.resize(std::bit_ceil(2 * without_ext + 1));
  next_.assign(rows.size(), none);
  taken_.assign(rows.size(), false);
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    if ((i + 1) % rows_between_checks == 0) check_interrupt();
    const BaselineRowView row = rows[i];
    if (row.complexity < threshold) continue;
    if (row.ext) {
      index_row(with_ext_, i, {.file = row.file, .ext = row.ext, .routine = row.routine});
    } else {
      index_row(without_ext_, i, {.file = row.file, .ext = std::nullopt, .routine = row.routine});
    }
  }
}

RowComparison Comparison::compare_row(std::optional<std::string_view> file,
                                      std::optional<std::string_view> ext, std::string_view routine,
                                      Integer complexity) {
  if (++told_ % rows_between_checks == 0) check_interrupt();
  Names names{.file = file, .ext = ext, .routine = as_summary_text(routine, scratch_[2])};
  if (file) names.file = as_summary_text(*file, scratch_[0]);
  if (ext) names.ext = as_summary_text(*ext, scratch_[1]);
  // First on all three names, then, left without a match, on file and routine.
  std::uint32_t match = names.ext ? take_match(with_ext_, names) : none;
  if (match == none) match = take_match(without_ext_, names);
  RowComparison result;
  if (match == none) {
    ++counts_.new_routines;
    return result;
  }
  taken_[match] = true;
  const Integer before = baseline_->rows[match].complexity;
  result.baseline_complexity = before;
  if (complexity > before) {
    result.change = Change::worse;
    ++counts_.worse;
  } else if (complexity == before) {
    result.change = Change::same;
    ++counts_.same;
  } else {
    result.change = Change::better;
    ++counts_.better;
  }
  return result;
}

void Comparison::finish() {
  counts_.gone = 0;
  for_each_gone([this](const GoneRow&) { ++counts_.gone; });
}

void Comparison::index_row(Table& table, std::uint32_t row, const Names& names) {
  Slot& slot = slot_of(table, names);
  if (slot.key_row == none) {
    slot = {.key_row = row, .cursor = row, .last = row};
  } else {
    next_[slot.last] = row;
    slot.last = row;
  }
}

std::uint32_t Comparison::take_match(Table& table, const Names& names) {
  Slot& slot = slot_of(table, names);
  // This row takes its key's next ordinal: the baseline's row of that rank, if it has one.
  const std::uint32_t match = slot.cursor;
  if (match != none) slot.cursor = next_[match];
  return match;
}

Comparison::Slot& Comparison::slot_of(Table& table, const Names& names) {
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t at = hash(table, names) & mask;; at = (at + 1) & mask) {
    Slot& slot = table.slots[at];
    // A key not in the table reads as an empty slot, whose cursor is none.
    if (slot.key_row == none || has_names(table, slot.key_row, names)) return slot;
  }
}

bool Comparison::has_names(const Table& table, std::uint32_t row, const Names& names) const {
  const BaselineRowView held = baseline_->rows[row];
  return held.routine == names.routine && held.file == names.file &&
         (!table.keys_ext || held.ext == names.ext);
}

std::size_t Comparison::hash(const Table& table, const Names& names) {
  std::size_t value = mixed(std::hash<std::string_view>()(names.routine), hash_of(names.file));
  if (table.keys_ext) value = mixed(value, hash_of(names.ext));
  return value;
}

std::string_view Comparison::as_summary_text(std::string_view bytes, std::string& scratch) {
  if (is_utf8(bytes)) return bytes;
  scratch = summary_text(bytes);
  return scratch;
}

ComparisonResult compare(std::span<const RoutineRecord> rows, Integer threshold,
                         const Baseline& baseline) {
  Comparison comparison(baseline, threshold);
  ComparisonResult result;
  result.rows.reserve(rows.size());
  for (const RoutineRecord& row : rows) {
    result.rows.push_back(comparison.compare_row(row.file, row.ext, row.routine, row.complexity));
  }
  comparison.finish();
  comparison.for_each_gone([&](const GoneRow& gone) { result.gone.push_back(gone); });
  result.counts = comparison.counts();
  return result;
}

}  // namespace vorndal
