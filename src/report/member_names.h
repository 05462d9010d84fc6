#pragma once
// The member names of the JSON objects a reader is inside, one set for each object open, so that a
// name met twice in one object is told at its second occurrence. A summary's objects are small:
// their names are kept one after another and looked through; an object of many members gets a hash
// set of its own, so that no text of many names costs a look through them all at each.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vorndal {

class MemberNames {
 public:
  /// An object has begun: its names are looked for from here on, apart from the enclosing ones'.
  void open() { firsts_.push_back(names_.size()); }
  /// The innermost object has ended: its names are forgotten. Does nothing when none is open.
  void close() {
    if (firsts_.empty()) return;
    if (!many_.empty() && many_.back().depth == firsts_.size()) many_.pop_back();
    const std::size_t first = firsts_.back();
    firsts_.pop_back();
    if (first < names_.size()) {
      rests_.resize(names_[first].rest_at);
      names_.resize(first);
    }
  }
  /// Adds `name` to the innermost object's names; false when it is one of them already (or no
  /// object is open). Throws std::bad_alloc when memory runs out.
  bool add(std::string_view name);

 private:
  // Beyond this many members an object's names are looked up in a hash set.
  static constexpr std::size_t few = 16;
  static constexpr std::size_t head_size = 8;

  // A name of an object of few members: its first bytes (the first the lowest, each past the name
  // 0), its size and where the rest of it stands in `rests_`, so that most names are told apart,
  // or alike, by two numbers.
  struct Name {
    std::uint64_t head = 0;
    std::size_t size = 0;
    std::size_t rest_at = 0;
  };
  // The names of an open object of many members.
  struct Many {
    std::size_t depth = 0;  // the object's among the open ones, from 1 (the outermost)
    std::unordered_set<std::string> names{};
  };

  std::vector<Name> names_;          // of the open objects of few members, one after another
  std::string rests_;                // the bytes of those names past their heads
  std::vector<std::size_t> firsts_;  // for each open object, the innermost last: its first name
  std::vector<Many> many_;           // the open objects of many members, the innermost last
};

}  // namespace vorndal
