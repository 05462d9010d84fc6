/*
 * Detects a repeated member name within the innermost open object. Names of small objects share
 * one array and one byte string, used like stacks; an object that outgrows them moves its names to
 * a hash set, which later calls use directly.
 */
#include "report/member_names.h"

#include <algorithm>
#include <cstring>

namespace vorndal {

bool MemberNames::add(std::string_view name) {
  if (firsts_.empty()) return false;
  // A matching depth means the set is the innermost object's own, not an enclosing one's.
  if (!many_.empty() && many_.back().depth == firsts_.size()) {
    return many_.back().names.emplace(name).second;
  }
  const std::size_t first = firsts_.back();
  // The offset is set for short names too, because cutting the shared bytes back relies on it.
  Name added{.size = name.size(), .rest_at = rests_.size()};
  const bool long_name = name.size() > head_size;
  for (std::size_t i = 0; i < std::min(name.size(), head_size); ++i) {
    // "ab" gives 0x6261.
    added.head |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  }
  for (std::size_t i = first; i < names_.size(); ++i) {
    const Name& held = names_[i];
    if (held.head == added.head && held.size == added.size &&
        (!long_name || std::memcmp(rests_.data() + held.rest_at, name.data() + head_size,
                                   name.size() - head_size) == 0)) {
      return false;
    }
  }
  // The seventeenth distinct name triggers the move.
  if (names_.size() - first < few) {
    names_.push_back(added);
    if (long_name) rests_.append(name.substr(head_size));
    return true;
  }
  // The object has many members: its names move to a set of their own.
  Many& many = many_.emplace_back(Many{.depth = firsts_.size()});
  for (std::size_t i = first; i < names_.size(); ++i) {
    const Name& held = names_[i];
    std::string text;
    for (std::size_t b = 0; b < std::min(held.size, head_size); ++b) {
      text += static_cast<char>(held.head >> (8 * b));
    }
    if (held.size > head_size) text.append(rests_, held.rest_at, held.size - head_size);
    many.names.insert(std::move(text));
  }
  many.names.emplace(name);
  // The bytes are cut first, while names_[first] still exists to tell where.
  rests_.resize(names_[first].rest_at);
  names_.resize(first);
  return true;
}

}  // namespace vorndal
