#pragma once
// The spool: the part of an output that is written before the figures that precede it in the
// output are known. A summary's counts stand before its rows, and a run knows them only once the
// last row is told; the warnings' count likewise. Such an output writes its rows to a spool as
// they come, then its head, then copies the spool after it, so that its memory does not grow with
// the rows. The output's file itself is still replaced whole or not at all: the spool only holds
// the bytes on their way to the output's writer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/failure.h"
#include "text/file_descriptor.h"
#include "text/output.h"

namespace vorndal {

/// Bytes appended in order and copied out in that order. Up to `memory_bound` bytes are held in
/// memory; past it they are moved, a bound's worth at a time, to an unnamed temporary file made
/// in its directory, which vanishes with the spool whatever ends the run: a file opened with
/// O_TMPFILE, or, where the file system refuses that, one made with mkostemp and unlinked at once.
/// A spool that never passes its bound makes no file and no system call.
///
/// Every failure is placed at `place`, the output the spool serves (its role and name), so that a
/// full disk under the spool reads as a failure to write that output: WriteError when the file
/// cannot be made, written or read back. Interrupted when an interrupt has arrived, at each piece
/// written or copied.
class Spool {
 public:
  /// What a spool holds in memory unless told otherwise.
  static constexpr std::size_t default_memory_bound = std::size_t{1} << 20;

  /// A spool for the output at `place`, holding up to `memory_bound` (> 0) bytes in memory, whose
  /// file is made in `directory`: when empty, $TMPDIR when that is set and not empty, otherwise
  /// /tmp.
  explicit Spool(Place place, std::size_t memory_bound = default_memory_bound,
                 std::string directory = {});
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  /// Adds `bytes` after those appended before. Throws WriteError, Interrupted.
  void append(std::string_view bytes) {
    if (bytes.size() <= memory_bound_ - held_.size()) {
      held_.append(bytes);
    } else {
      move_to_file(bytes);
    }
  }
  /// How many bytes have been appended.
  std::uint64_t size() const { return in_file_ + held_.size(); }
  /// True when nothing has been appended.
  bool empty() const { return size() == 0; }
  /// Puts every byte appended so far to `out`, in order; the spool keeps them, and may be
  /// appended to and copied again. Throws WriteError, Interrupted, and what `out` throws.
  void copy_to(Output& out);

 private:
  void move_to_file(std::string_view bytes);
  void write_to_file(std::string_view bytes);
  void open_file();

  Place place_;
  std::size_t memory_bound_;
  std::string directory_;
  std::string held_;           // the bytes after those in the file
  std::uint64_t in_file_ = 0;  // the bytes in the file, the first appended
  File file_;                  // open once the bound was first passed
};

}  // namespace vorndal
