/*
 * Matches the routines of a run with the rows of a baseline by name and tells which became worse,
 * better, stayed the same, are new or are gone. The constructor puts the baseline's rows into two
 * hash tables, one for rows with an ext and one for rows without, where each key holds a chain of
 * its rows in baseline order. Each compare_file call takes its matches out of those chains, so a
 * baseline row serves one routine at most and the order of calls can matter. After the last call,
 * finish counts the gone rows; compare runs the whole sequence over a list of records.
 */
#include "report/comparison.h"

#include <algorithm>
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

// A missing name gets a fixed hash. Should a real name hash alike, has_names still tells them
// apart.
std::size_t hash_of(std::optional<std::string_view> name) {
  return name ? std::hash<std::string_view>()(*name) : 0x51ED270Bu;
}

}  // namespace

// Only a pointer to the baseline is kept, so it must outlive the comparison and keep its rows
// unchanged.
Comparison::Comparison(const Baseline& baseline, Integer threshold)
    : baseline_(&baseline), threshold_(threshold), whole_baseline_(baseline.version >= 3) {
  check_baseline_threshold(baseline, threshold);
  const BaselineRows& rows = baseline.rows;
  // Rows are numbered in 32 bits and none marks the absence of a row, so no row may have that
  // number.
  if (rows.size() >= none) throw std::bad_alloc();
  std::size_t with_ext = 0;
  std::size_t without_ext = 0;
  for (const BaselineRowView row : rows) {
    if (!takes_part(row.complexity)) continue;
    ++(row.ext ? with_ext : without_ext);
  }
  // At most half full, so that a look-up meets few other keys.
  with_ext_.slots.resize(std::bit_ceil(2 * with_ext + 1));
  // The slot count is a power of two, as the mask in slot_of needs, and leaves an empty slot where
  // a probe ends: 3 rows give bit_ceil(7) = 8 slots, 4 rows give 16, and no rows give 1.
  with_ext_.rows = with_ext;
  without_ext_.slots.resize(std::bit_ceil(2 * without_ext + 1));
  without_ext_.rows = without_ext;
  next_.assign(rows.size(), none);
  taken_.assign(rows.size(), false);
  std::uint32_t hashed_place = none;
  std::size_t place_value = 0;
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    if ((i + 1) % rows_between_checks == 0) check_interrupt();
    const BaselineRowView row = rows[i];
    if (!takes_part(row.complexity)) continue;
    Table& table = row.ext ? with_ext_ : without_ext_;
    // The rows of one source file share their names' hash.
    if (rows.place(i) != hashed_place) {
      hashed_place = rows.place(i);
      place_value = place_hash(table, row.file, row.ext);
    }
    // The names sought change with each row, so a place remembered for the previous row must not
    // vouch for this one.
    known_place_ = none;
    index_row(
        table, i,
        {.file = row.file, .ext = row.ext, .routine = row.routine, .place_hash = place_value});
  }
}

void Comparison::compare_file(std::optional<std::string_view> file,
                              std::optional<std::string_view> ext,
                              std::span<const FileRoutine> routines,
                              std::span<std::optional<RowComparison>> results) {
  // The results span must have an element for each routine. The converted strings live in members
  // because names_, file and ext are views into them, and converted_ grows before the first view
  // is taken, since growing later could move the text.
  const std::size_t count = routines.size();
  if (file) file = as_baseline_text(*file, file_text_);
  if (ext) ext = as_baseline_text(*ext, ext_text_);
  if (converted_.size() < count) converted_.resize(count);
  names_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    names_[i] = as_baseline_text(routines[i].routine, converted_[i]);
  }
  matches_.assign(count, none);
  // First on all three names, then, left without a match, on file and routine.
  if (ext) match_in(with_ext_, file, ext, routines);
  // A routine with an ext can still match a row that has none, but only after the more exact table
  // has been tried.
  match_in(without_ext_, file, std::nullopt, routines);
  for (std::size_t i = 0; i < count; ++i) {
    // The count runs on across calls, so many small files are also interrupted in time.
    if (++told_ % rows_between_checks == 0) check_interrupt();
    const Integer complexity = routines[i].complexity;
    const std::uint32_t match = matches_[i];
    std::optional<RowComparison>& result = results[i];
    // Callers may reuse the results, and a routine skipped below must not show what an earlier
    // file left there.
    result.reset();
    if (complexity < threshold_) {
      // Below the threshold: reported only when it was at or above it.
      if (match == none || baseline_->rows.complexity(match) < threshold_) continue;
      // With a threshold of 15, a routine now at 9 is told as better if its row had 20, and not at
      // all if the row had 12. Its row counts as matched either way.
      result = RowComparison{.change = Change::better,
                             .baseline_complexity = baseline_->rows.complexity(match)};
      ++counts_.better;
      ++counts_.fell_below;
      continue;
    }
    result.emplace();
    if (match == none) {
      ++counts_.new_routines;
      continue;
    }
    const Integer before = baseline_->rows.complexity(match);
    result->baseline_complexity = before;
    if (complexity > before) {
      result->change = Change::worse;
      ++counts_.worse;
    } else if (complexity == before) {
      result->change = Change::same;
      ++counts_.same;
    } else {
      result->change = Change::better;
      ++counts_.better;
    }
  }
}

void Comparison::finish() {
  // Starting from zero keeps a repeated call from counting the gone rows twice.
  counts_.gone = 0;
  for_each_gone([this](const GoneRow&) { ++counts_.gone; });
}

// Appends the row to its key's chain, which stays in baseline order because rows are indexed in
// ascending order. All indexing must precede matching: match_key relinks the chain without
// updating last.
void Comparison::index_row(Table& table, std::uint32_t row, const Names& names) {
  Slot& slot = slot_of(table, names);
  if (slot.key_row == none) {
    slot = {.key_row = row, .cursor = row, .last = row};
  } else {
    next_[slot.last] = row;
    slot.last = row;
  }
}

void Comparison::match_in(Table& table, std::optional<std::string_view> file,
                          std::optional<std::string_view> ext,
                          std::span<const FileRoutine> routines) {
  // The routines still without a match whose key the table has, gathered by key in file order.
  keyed_.clear();
  if (table.rows == 0) return;
  const std::size_t place = place_hash(table, file, ext);
  known_place_ = none;
  for (std::uint32_t i = 0; i < routines.size(); ++i) {
    if (matches_[i] != none) continue;
    // The pointer stays good because the slots are not resized after construction.
    Slot& slot =
        slot_of(table, {.file = file, .ext = ext, .routine = names_[i], .place_hash = place});
    // The cursor is none both for a key the table lacks and for one whose rows are all matched.
    if (slot.cursor != none) keyed_.push_back({.slot = &slot, .at = i});
  }
  if (keyed_.size() > 1) {
    // Sorting brings equal keys together: routines a, b, a at 0, 1, 2 form the groups 0, 2 and 1,
    // whichever comes first.
    std::sort(keyed_.begin(), keyed_.end(), [](const Keyed& a, const Keyed& b) {
      return a.slot != b.slot ? std::less<>()(a.slot, b.slot) : a.at < b.at;
    });
  }
  for (std::size_t first = 0; first < keyed_.size();) {
    std::size_t end = first + 1;
    while (end < keyed_.size() && keyed_[end].slot == keyed_[first].slot) ++end;
    match_key(*keyed_[first].slot, std::span(keyed_).subspan(first, end - first), routines);
    first = end;
  }
}

// Expects at least one routine and a slot with an unmatched row, as match_in ensures.
void Comparison::match_key(Slot& slot, std::span<const Keyed> keyed,
                           std::span<const FileRoutine> routines) {
  const BaselineRows& rows = baseline_->rows;
  // The key's rows not yet matched, in order, as far as the window reaches.
  constexpr std::size_t window_beyond = 1024;
  candidates_.clear();
  std::uint32_t rest = slot.cursor;
  // The window bounds the work on a name with very many rows, yet has room for a row per routine.
  // An equal complexity beyond it is not seen.
  while (rest != none && candidates_.size() < keyed.size() + window_beyond) {
    candidates_.push_back(rest);
    rest = next_[rest];
  }
  const auto take = [&](std::uint32_t routine, std::uint32_t row) {
    matches_[routine] = row;
    taken_[row] = true;
  };
  if (keyed.size() == 1) {
    // The common case: one routine of the name; its match is the first of its complexity, else
    // the first.
    const std::uint32_t at = keyed[0].at;
    std::uint32_t match = candidates_[0];
    // With rows of 12, 20 and 15, a routine of 20 takes the second row and one of 18 takes the
    // first.
    for (const std::uint32_t row : candidates_) {
      if (rows.complexity(row) == routines[at].complexity) {
        match = row;
        break;
      }
    }
    take(at, match);
  } else {
    // Equal complexities first: both sides in order of complexity, then of place.
    order_.clear();
    for (const Keyed& routine : keyed) order_.push_back(routine.at);
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
      return routines[a].complexity != routines[b].complexity
                 ? routines[a].complexity < routines[b].complexity
                 : a < b;
    });
    std::vector<std::uint32_t>& by_complexity = by_complexity_;
    // A copy is sorted, because the passes below need candidates_ in chain order.
    by_complexity = candidates_;
    std::sort(by_complexity.begin(), by_complexity.end(), [&](std::uint32_t a, std::uint32_t b) {
      return rows.complexity(a) != rows.complexity(b) ? rows.complexity(a) < rows.complexity(b)
                                                      : a < b;
    });
    // Routines of 5, 9, 9 against rows of 9, 5, 7 pair the 5s and the first 9 here; the second 9
    // takes the row of 7 in the next pass.
    for (std::size_t r = 0, c = 0; r < order_.size() && c < by_complexity.size();) {
      const Integer mine = routines[order_[r]].complexity;
      const Integer theirs = rows.complexity(by_complexity[c]);
      if (mine < theirs) {
        ++r;
      } else if (theirs < mine) {
        ++c;
      } else {
        take(order_[r++], by_complexity[c++]);
      }
    }
    // Then the rest in order.
    std::size_t c = 0;
    for (const Keyed& routine : keyed) {
      if (matches_[routine.at] != none) continue;
      while (c < candidates_.size() && taken_[candidates_[c]]) ++c;
      // Routines left over when the rows run out stay unmatched, and may still find a row in the
      // table without ext.
      if (c == candidates_.size()) break;
      take(routine.at, candidates_[c++]);
    }
  }
  // The key's chain keeps only the rows not yet matched.
  std::uint32_t head = rest;
  // Linking from the back keeps the order: with candidates 3, 7, 9, row 7 taken and rest 12, row 9
  // links to 12, row 3 to 9, and the cursor becomes 3.
  for (std::size_t i = candidates_.size(); i-- > 0;) {
    const std::uint32_t row = candidates_[i];
    if (taken_[row]) continue;
    next_[row] = head;
    head = row;
  }
  // The key itself stays in the slot even when no rows remain, since emptying it would cut off
  // probes for keys stored further on.
  slot.cursor = head;
}

Comparison::Slot& Comparison::slot_of(Table& table, const Names& names) {
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t at = hash(names) & mask;; at = (at + 1) & mask) {
    Slot& slot = table.slots[at];
    // A key not in the table reads as an empty slot, whose cursor is none.
    if (slot.key_row == none || has_names(table, slot.key_row, names)) return slot;
  }
}

bool Comparison::has_names(const Table& table, std::uint32_t row, const Names& names) {
  const BaselineRows& rows = baseline_->rows;
  if (rows.routine(row) != names.routine) return false;
  // The file's names, once found equal to a place's, are known by that place.
  const std::uint32_t place = rows.place(row);
  // Holds only while file, ext and table are the same as when the place was remembered, so callers
  // reset known_place_ whenever one of them changes.
  if (place == known_place_) return true;
  const BaselineRowView held = rows[row];
  if (held.file != names.file || (table.keys_ext && held.ext != names.ext)) return false;
  known_place_ = place;
  return true;
}

// Leaves ext out for the table that does not compare it, so that hashing and has_names agree on
// what a key is.
std::size_t Comparison::place_hash(const Table& table, std::optional<std::string_view> file,
                                   std::optional<std::string_view> ext) {
  const std::size_t value = hash_of(file);
  return table.keys_ext ? mixed(value, hash_of(ext)) : value;
}

std::size_t Comparison::hash(const Names& names) {
  return mixed(std::hash<std::string_view>()(names.routine), names.place_hash);
}

// The result views either bytes or scratch, so both must outlast its use. Baselines from version 3
// on are compared by the bytes themselves; for older ones, a name that is not UTF-8 is first
// converted by summary_text.
std::string_view Comparison::as_baseline_text(std::string_view bytes, std::string& scratch) const {
  if (whole_baseline_ || is_utf8(bytes)) return bytes;
  scratch = summary_text(bytes);
  return scratch;
}

ComparisonResult compare(std::span<const RoutineRecord> rows, Integer threshold,
                         const Baseline& baseline) {
  Comparison comparison(baseline, threshold);
  ComparisonResult result;
  std::vector<FileRoutine> routines;
  std::vector<std::optional<RowComparison>> results;
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t end = first + 1;
    // Only neighbouring records with equal file and ext are compared together. If a file's records
    // are split into two runs, the second run gets the baseline rows the first left.
    while (end < rows.size() && rows[end].file == rows[first].file &&
           rows[end].ext == rows[first].ext) {
      ++end;
    }
    routines.clear();
    for (std::size_t i = first; i < end; ++i) {
      routines.push_back({.routine = rows[i].routine, .complexity = rows[i].complexity});
    }
    results.resize(routines.size());
    comparison.compare_file(rows[first].file, rows[first].ext, routines, results);
    // Each record gets one entry in the same order, a default one where compare_file reported
    // nothing.
    for (const std::optional<RowComparison>& row : results)
      result.rows.push_back(row.value_or(RowComparison{}));
    first = end;
  }
  comparison.finish();
  comparison.for_each_gone([&](const GoneRow& gone) { result.gone.push_back(gone); });
  // Read after finish, which sets the gone count.
  result.counts = comparison.counts();
  return result;
}

}  // namespace vorndal
