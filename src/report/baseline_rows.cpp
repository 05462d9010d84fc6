/*
 * Stores rows as fixed-size records whose names are offsets into one growing string. Appending a
 * row adds its routine name to that string, and its file names too unless they equal those of the
 * place added last. Reading goes the other way, from record to place to views of the string.
 * Ordering moves the records alone, so offsets and place indexes stay true.
 */
#include "report/baseline_rows.h"

#include <algorithm>
#include <new>

namespace vorndal {

BaselineRow BaselineRowView::copy() const {
  BaselineRow row{.routine = std::string(routine), .complexity = complexity, .line = line};
  if (file) row.file = std::string(*file);
  if (ext) row.ext = std::string(*ext);
  return row;
}

// The views point into arena_, so a later push_back or rename may move the bytes they refer to.
// The routine can be dereferenced because it is always stored from a present name.
BaselineRowView BaselineRows::operator[](std::size_t index) const {
  const Record& record = records_[index];
  const Place& place = places_[record.place];
  return {.file = name(place.file),
          .ext = name(place.ext),
          .routine = *name(record.routine),
          .complexity = record.complexity,
          .line = record.line};
}

void BaselineRows::push_back(const BaselineRowView& row) {
  // Only the last place is compared: files A, A, B, A make three places.
  if (places_.empty() || !holds(places_.back().file, row.file) ||
      !holds(places_.back().ext, row.ext)) {
    if (places_.size() >= UINT32_MAX) throw std::bad_alloc();
    const Name file = stored(row.file);
    places_.push_back({.file = file, .ext = stored(row.ext)});
  }
  const Name routine = stored(row.routine);
  records_.push_back({.line = row.line,
                      .routine = routine,
                      .place = static_cast<std::uint32_t>(places_.size() - 1),
                      .complexity = row.complexity});
}

void BaselineRows::rename(std::size_t index, const BaselineRowView& row) {
  if (places_.size() >= UINT32_MAX) throw std::bad_alloc();
  const Name file = stored(row.file);
  // A new place is added rather than the old one changed, since neighbouring rows may share that
  // one. The old names stay in the arena unused.
  places_.push_back({.file = file, .ext = stored(row.ext)});
  Record& record = records_[index];
  record.routine = stored(row.routine);
  record.place = static_cast<std::uint32_t>(places_.size() - 1);
}

// Needs first_added to be at most size().
void BaselineRows::put_in_line_order(std::size_t first_added) {
  const auto by_line = [](const Record& a, const Record& b) { return a.line < b.line; };
  const auto middle = records_.begin() + static_cast<std::ptrdiff_t>(first_added);
  if (std::is_sorted(records_.begin(), middle, by_line) &&
      std::is_sorted(middle, records_.end(), by_line)) {
    std::inplace_merge(records_.begin(), middle, records_.end(), by_line);
  } else {
    std::stable_sort(records_.begin(), records_.end(), by_line);
  }
}

bool operator==(const BaselineRows& held, const std::vector<BaselineRow>& rows) {
  if (held.size() != rows.size()) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (held[i].copy() != rows[i]) return false;
  }
  return true;
}

BaselineRows::Name BaselineRows::stored(std::optional<std::string_view> name) {
  // An absent name takes no arena bytes and gets the size `none`; an empty one gets size 0, so the
  // two stay distinct.
  if (!name) return {};
  // The arena's offsets and sizes are 32 bits wide, and `none` is no size.
  if (name->size() >= Name::none || arena_.size() > Name::none - 1 - name->size()) {
    throw std::bad_alloc();
  }
  const Name at{.at = static_cast<std::uint32_t>(arena_.size()),
                .size = static_cast<std::uint32_t>(name->size())};
  arena_.append(*name);
  return at;
}

std::optional<std::string_view> BaselineRows::name(Name name) const {
  if (name.size == Name::none) return std::nullopt;
  return std::string_view(arena_).substr(name.at, name.size);
}

bool BaselineRows::holds(Name held, std::optional<std::string_view> name) const {
  // Two absent names are equal, and an absent name differs from an empty one.
  return this->name(held) == name;
}

}  // namespace vorndal
