#pragma once
// A bounded selection: of the entries offered one at a time, the few with the highest keys, kept
// as they come so that memory stays within the bound whatever the number offered. The HTML page
// keeps its long lists so, one selection per list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorndal {

/// Keeps at most `most` of the entries offered to it: those first in the order "highest key first,
/// equal keys in the order offered". An entry is told by its key first (`offer`), and only an
/// entry that is kept is made, in a slot the selection owns: a new one while fewer than `most` are
/// kept, otherwise the slot of the kept entry it puts out, whose storage the caller reuses as it
/// overwrites it. `Entry` must be default-constructible and movable; `Key` ordered by `<` and `==`.
template <class Entry, class Key>
class BestRows {
 public:
  explicit BestRows(std::size_t most) : most_(most) {}

  /// Whether an entry of `key` offered now would be kept: always while fewer than `most` are kept,
  /// and then only above the lowest key kept, since an equal one comes after every kept one.
  bool admits(Key key) const {
    return places_.size() < most_ || (most_ > 0 && places_.front().key < key);
  }

  /// Counts an entry of `key` as offered and returns the slot to fill with it when it is kept, or
  /// nullptr when it is not. The slot is valid until the next call; it holds whatever it held
  /// before (a default entry or one put out), so the caller sets all of it.
  Entry* offer(Key key) {
    const std::uint64_t order = offered_++;
    return admits(key) ? take(key, order) : nullptr;
  }

  /// How many entries were offered, kept or not.
  std::uint64_t offered() const { return offered_; }
  /// How many are kept: the fewer of `offered()` and `most`.
  std::size_t kept() const { return places_.size(); }

  /// The kept entries in the list's order: highest key first, equal keys in the order offered.
  std::vector<const Entry*> in_order() const {
    std::vector<Place> places = places_;
    std::sort(places.begin(), places.end(),
              [](const Place& a, const Place& b) { return after(b, a); });
    std::vector<const Entry*> entries;
    entries.reserve(places.size());
    for (const Place& place : places) entries.push_back(&entries_[place.slot]);
    return entries;
  }

 private:
  struct Place {
    Key key;
    std::uint64_t order;  // how many were offered before it
    std::size_t slot;     // its index in entries_
  };
  // Whether `a` comes after `b` in the list's order, and so would leave it first.
  static bool after(const Place& a, const Place& b) {
    return a.key < b.key || (a.key == b.key && b.order < a.order);
  }
  // The slot of an entry that enters: a new one while there is room, otherwise that of the kept
  // entry that leaves first, whose place the new one takes.
  Entry* take(Key key, std::uint64_t order) {
    if (places_.size() < most_) {
      entries_.emplace_back();
      places_.push_back({.key = key, .order = order, .slot = entries_.size() - 1});
      rise(places_.size() - 1);
      return &entries_.back();
    }
    const std::size_t slot = places_.front().slot;
    replace_top({.key = key, .order = order, .slot = slot});
    return &entries_[slot];
  }

  // `places_` is a heap whose top is the kept entry that would leave first: no place comes after
  // its parent. `rise` moves the place at `at` up to where it belongs.
  void rise(std::size_t at) {
    const Place place = places_[at];
    while (at > 0) {
      const std::size_t parent = (at - 1) / 2;
      if (!after(place, places_[parent])) break;
      places_[at] = places_[parent];
      at = parent;
    }
    places_[at] = place;
  }
  // Puts `place` in the top's stead: the hole at the top goes down along the children that would
  // leave first to a leaf, where `place` goes in and rises as far as it must. An entering entry
  // mostly belongs near the bottom, so this takes one comparison a level where sinking it would
  // take two.
  void replace_top(const Place& place) {
    const std::size_t size = places_.size();
    std::size_t hole = 0;
    for (std::size_t child = 1; child < size; child = 2 * hole + 1) {
      if (child + 1 < size && after(places_[child + 1], places_[child])) ++child;
      places_[hole] = places_[child];
      hole = child;
    }
    places_[hole] = place;
    rise(hole);
  }

  std::size_t most_;
  std::uint64_t offered_ = 0;
  std::vector<Entry> entries_;  // the slots, at most `most_`
  std::vector<Place> places_;   // one per slot, a heap (see `rise`)
};

}  // namespace vorndal
