#pragma once
// The table scan's fast path through the line rules: lines taken where they lie in the block the
// line source has read, when the exact reader would deliver exactly their bytes.
//
// A plain line holds no control code (no byte up to Ctrl-Z but its line end), has at most 99
// characters and ends in LF or CR LF inside the block. `read_line` would copy exactly its bytes
// before the line end and take the end; no rule acts on it otherwise. Every other line (one with a
// tab, a page break, a Ctrl-Z or a lone CR, a line of 100 characters or more, a line the block's
// end cuts) and every line after a look-ahead of `end_of_input` is left to `read_line`, which
// stays the one definition of the rules.
//
// What it buys: the line ends and control codes of each 64-byte chunk of the block are found in one
// vector pass (AVX2 where the processor has it, SSE2 otherwise) that every line ending in the
// chunk shares, and a line is neither searched nor copied on its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/line_source.h"

namespace vorndal {

/// Bytes marked at once: one bit each in a 64-bit mask.
inline constexpr std::size_t chunk_size = 64;

/// The marks of one chunk: bit i stands for byte i.
struct ChunkMarks {
  std::uint64_t line_ends = 0;  // LF
  std::uint64_t controls = 0;   // every byte up to Ctrl-Z (26), LF included
  bool operator==(const ChunkMarks&) const = default;
};

/// How chunks are marked: `plain` is portable C++, the others use the processor's vector unit.
enum class MarkMethod { plain, sse2, avx2 };

/// The fastest method this processor and this build offer (`plain` when the build has the vector
/// code turned off).
MarkMethod best_mark_method();

/// Marks the `count` chunks at `chunks` (64 * `count` readable bytes, `chunks` aligned to 64) into
/// `marks`. `method` must be one that `best_mark_method` or a slower one names.
void mark_chunks(MarkMethod method, const char* chunks, std::size_t count, ChunkMarks* marks);

/// Takes plain lines from a line source, in place in its block.
class PlainLines {
 public:
  explicit PlainLines(LineSource& source, MarkMethod method = best_mark_method());

  /// When the next line of the source is plain: takes it, leaving the source exactly as
  /// `read_line` would have, and returns its characters, which stay valid until the source reads
  /// again. Otherwise returns nothing and takes nothing.
  std::optional<std::string_view> take();

  /// True when `end_of_input` would now say false and the bytes in the block already show it;
  /// false when only `end_of_input` can tell. Takes nothing.
  bool more_lines_shown() const;

 private:
  static constexpr std::size_t stretch = 4;  // chunks marked per pass

  const ChunkMarks& marks_of(std::size_t chunk) {
    if (marked_fill_ != source_.fills_ || chunk - first_chunk_ >= stretch) mark_from(chunk);
    return marks_[chunk - first_chunk_];
  }
  void mark_from(std::size_t chunk);

  LineSource& source_;
  MarkMethod method_;
  std::size_t marked_fill_ = 0;  // the block (by its fill count) that `marks_` describe; 0: none
  std::size_t first_chunk_ = 0;  // the chunk of the block that `marks_[0]` describes
  std::array<ChunkMarks, stretch> marks_{};
};

}  // namespace vorndal
