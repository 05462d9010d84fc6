/*
 * Collects two lists that a parser reports event by event and turns them into baseline rows at the
 * end. The first list gives file names, the second routines that refer to those names by index. An
 * element's values are gathered between its start and end calls, and checked and stored at the end
 * call; after a list's first fault its later elements are counted but not stored. An index can be
 * tested only against the finished file list, so that test waits for add_to, which is to be called
 * once fault() reports nothing, as a faulty list holds just the elements before its fault.
 */
#include "report/baseline_below.h"

#include <algorithm>
#include <new>

#include "report/summary_fields.h"

namespace vorndal::baseline_values {

namespace {

namespace field = summary_fields;

std::string element_name(std::string_view list, std::size_t index) {
  return std::string(list) + '[' + std::to_string(index) + ']';
}

}  // namespace

void BelowLists::files_start() {
  files_.clear();
  files_fault_.reset();
  file_count_ = 0;
}

void BelowLists::file_start(TextPoint at) {
  file_at_ = at;
  file_member_ = file_other;
  // The texts are left as they were: a text is read only once its value, reset here, has proved to
  // be a string of this element.
  for (Value& value : file_values_) value = Value{};
}

// Sets the slot that the next file_value fills. An unknown key selects file_other, which is one
// past the last slot, so its value is dropped.
void BelowLists::file_key(std::string_view key) {
  file_member_ = key == field::file         ? file
                 : key == field::ext        ? ext
                 : key == field::file_bytes ? file_bytes
                 : key == field::ext_bytes  ? ext_bytes
                                            : file_other;
}

void BelowLists::file_value(const Value& value, const std::string* text) {
  if (file_member_ == file_other) return;
  file_values_[file_member_] = value;
  if (text != nullptr) file_texts_[file_member_] = *text;
}

void BelowLists::file_end() {
  const std::size_t index = file_count_++;
  if (files_fault_) return;
  // The check must come first: it has tried the hexadecimal texts, so the optionals below can be
  // dereferenced untested.
  if ((files_fault_ = file_fault())) return;
  File held{.file = file_texts_[file], .ext = file_texts_[ext]};
  // The exact bytes, where given, replace the name taken from the plain string.
  if (file_values_[file_bytes].present()) held.file = *bytes_of_hex(file_texts_[file_bytes]);
  if (file_values_[ext_bytes].present()) held.ext = *bytes_of_hex(file_texts_[ext_bytes]);
  files_.push_back(std::move(held));
  (void)index;
}

// Expects file_end to have counted the element already, hence the index file_count_ - 1. A missing
// member is placed at the object's start, a wrong one at its own value.
std::optional<Fault> BelowLists::file_fault() const {
  const std::string name = element_name(field::below_files, file_count_ - 1);
  // The order must follow FileMember, whose values index this array.
  const std::string_view keys[] = {field::file, field::ext, field::file_bytes, field::ext_bytes};
  for (const FileMember member : {file, ext}) {
    const Value& value = file_values_[member];
    if (!value.present()) {
      return Fault{.reason = std::string(not_a_summary) + name + " has no \"" +
                             std::string(keys[member]) + '"',
                   .at = file_at_};
    }
    if (value.kind != Value::Kind::string) {
      return wrong_kind(name + '.' + std::string(keys[member]), value, "a string");
    }
  }
  for (const FileMember member : {file_bytes, ext_bytes}) {
    const Value& value = file_values_[member];
    if (!value.present()) continue;
    if (value.kind != Value::Kind::string || !bytes_of_hex(file_texts_[member])) {
      return wrong_kind(name + '.' + std::string(keys[member]), value,
                        "a string of hexadecimal digits, two a byte");
    }
  }
  return std::nullopt;
}

void BelowLists::file_not_object(const Value& value) {
  const std::size_t index = file_count_++;
  if (!files_fault_)
    files_fault_ = wrong_kind(element_name(field::below_files, index), value, "an object");
}

void BelowLists::entries_start() {
  entries_.clear();
  names_.clear();
  entries_fault_.reset();
  entry_count_ = 0;
  highest_file_ = 0;
  // An empty highest_at_ means that no entry has named a file yet, which a highest_file_ of 0
  // could not tell from an entry naming file 0.
  highest_at_.reset();
}

void BelowLists::entry_start(TextPoint at) {
  entry_at_ = at;
  // The old values may stay, since entry_fault tests the size before it reads a slot, and the
  // slots within that size have been overwritten.
  entry_size_ = 0;
}

void BelowLists::entry_value(const Value& value, const std::string* text) {
  if (entry_size_ < std::size(entry_values_)) {
    entry_values_[entry_size_] = value;
    if (text != nullptr) entry_texts_[entry_size_] = *text;
  }
  // Elements beyond the fifth are counted though not kept, so that an array of 7 is reported as
  // having 7 entries.
  ++entry_size_;
}

void BelowLists::entry_end() {
  const std::size_t index = entry_count_++;
  if (entries_fault_) return;
  if ((entries_fault_ = entry_fault())) return;
  std::uint64_t file_index = no_file;
  if (entry_values_[0].kind != Value::Kind::null) {
    file_index = static_cast<std::uint64_t>(entry_values_[0].number());
    // The strict comparison keeps the first entry that names the highest file. With files 0, 4, 2,
    // 4 it is entry 1 that a fault would point to.
    if (!highest_at_ || file_index > highest_file_) {
      highest_file_ = file_index;
      highest_entry_ = index;
      highest_at_ = entry_values_[0].at;
    }
  }
  const std::string bytes =
      entry_size_ == 5 ? *bytes_of_hex(entry_texts_[4]) : std::string(entry_texts_[1]);
  // Offsets and sizes are kept in 32 bits. The first test also keeps the subtraction in the second
  // from wrapping below zero.
  if (bytes.size() >= UINT32_MAX || names_.size() > UINT32_MAX - 1 - bytes.size()) {
    throw std::bad_alloc();
  }
  entries_.push_back({.file = file_index,
                      .name_at = static_cast<std::uint32_t>(names_.size()),
                      .name_size = static_cast<std::uint32_t>(bytes.size()),
                      .complexity = static_cast<Integer>(entry_values_[2].number()),
                      .line = static_cast<std::uint64_t>(entry_values_[3].number())});
  names_ += bytes;
}

// Names an element of the entry just counted: index 3 of the third entry gives "below[2][3]".
std::string BelowLists::entry_name(std::size_t index) const {
  return element_name(field::below, entry_count_ - 1) + '[' + std::to_string(index) + ']';
}

std::optional<Fault> BelowLists::entry_fault() const {
  if (entry_size_ < 4 || entry_size_ > 5) {
    return Fault{.reason = std::string(not_a_summary) +
                           element_name(field::below, entry_count_ - 1) + " has " +
                           std::to_string(entry_size_) +
                           " entries, not 4 (file, routine, complexity, line) or 5 (and the "
                           "routine's bytes)",
                 .at = entry_at_};
  }
  // From here on slots 0 to 3 are known to belong to this entry; slot 4 does so only when the size
  // is 5.
  const Value* values = entry_values_;
  if (values[0].kind != Value::Kind::null && !values[0].whole(0, count_highest)) {
    return wrong_kind(entry_name(0), values[0], "an index of below_files or null");
  }
  if (values[1].kind != Value::Kind::string)
    return wrong_kind(entry_name(1), values[1], "a string");
  if (!values[2].whole(integer_lowest, integer_highest)) {
    return wrong_kind(entry_name(2), values[2],
                      "a whole number " + range_of(integer_lowest, integer_highest));
  }
  if (!values[3].whole(0, count_highest)) {
    return wrong_kind(entry_name(3), values[3], "a whole number " + range_of(0, count_highest));
  }
  if (entry_size_ == 5 &&
      (values[4].kind != Value::Kind::string || !bytes_of_hex(entry_texts_[4]))) {
    return wrong_kind(entry_name(4), values[4], "a string of hexadecimal digits, two a byte");
  }
  return std::nullopt;
}

void BelowLists::entry_not_array(const Value& value) {
  const std::size_t index = entry_count_++;
  if (!entries_fault_)
    entries_fault_ = wrong_kind(element_name(field::below, index), value, "an array");
}

// A fault of the file list is told first, even where the other list's fault stands earlier in the
// text.
std::optional<Fault> BelowLists::fault() const {
  return files_fault_ ? files_fault_ : entries_fault_;
}

std::optional<Fault> BelowLists::add_to(BaselineRows& rows) {
  // Testing the highest index is enough: if it is within the list, so are the others, and files_
  // can be indexed freely below. It also refuses an index 0 into an empty list.
  if (highest_at_ && highest_file_ >= files_.size()) {
    return Fault{.reason = std::string(not_a_summary) + element_name(field::below, highest_entry_) +
                           "[0] is " + std::to_string(highest_file_) +
                           ", not an index of below_files (which has " +
                           std::to_string(files_.size()) + " entries)",
                 .at = *highest_at_};
  }
  // Marks where the old rows end, which put_in_line_order needs to merge the two parts.
  const std::size_t first_added = rows.size();
  const std::string_view names(names_);
  for (const Entry& entry : entries_) {
    BaselineRowView row{.routine = names.substr(entry.name_at, entry.name_size),
                        .complexity = entry.complexity,
                        .line = entry.line};
    // A row without a file keeps both names absent, which differs from empty names.
    if (entry.file != no_file) {
      row.file = files_[entry.file].file;
      row.ext = files_[entry.file].ext;
    }
    rows.push_back(row);
  }
  // The rows now hold copies of the names, so the entries can go before the rows are ordered.
  entries_.clear();
  rows.put_in_line_order(first_added);
  return std::nullopt;
}

}  // namespace vorndal::baseline_values
