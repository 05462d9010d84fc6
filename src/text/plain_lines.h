#pragma once
// The marks behind the table scan's fast path through the line rules (`LineSource::
// take_plain_lines`): lines taken where they lie in the block the line source has read, when the
// exact reader would deliver exactly their bytes.
//
// A plain line holds no control code (no byte up to Ctrl-Z but its line end) and no byte above 127,
// has at most 99 characters and ends in LF or CR LF inside the block. `read_line` would copy
// exactly its bytes before the line end and take the end; no rule acts on it otherwise. Every other
// line (one with a tab, a page break, a Ctrl-Z or a lone CR, a byte above 127, a line of 100
// characters or more, a line the block's end cuts) and every line after a look-ahead of
// `end_of_input` is left to `read_line`, which stays the one definition of the rules.
//
// What it buys: the control codes of the block are found 64 bytes at a time by one vector pass
// (AVX2 where the processor has it, SSE2 otherwise) into a bit mask that every line ending in
// those bytes shares; a plain line then costs a few instructions to find, and is never copied.

#include <cstddef>
#include <cstdint>

namespace vorndal {

/// Bytes marked at once: one bit each in a 64-bit mask.
inline constexpr std::size_t chunk_size = 64;

/// The control codes are the bytes 0..26 (Ctrl-Z).
inline constexpr unsigned char highest_control = 26;
/// Bytes above this are marked too: a signed comparison marks them with the control codes, in one
/// instruction, and lines that hold them are rare enough to leave to the exact reader.
inline constexpr unsigned char highest_ascii = 127;

/// How chunks are marked: `plain` is portable C++, the others use the processor's vector unit.
enum class MarkMethod { plain, sse2, avx2 };

/// The fastest method this processor and this build offer (`plain` when the build has the vector
/// code turned off).
MarkMethod best_mark_method();

/// Marks the `count` chunks at `chunks` (64 * `count` readable bytes, `chunks` aligned to 64):
/// bit i of `controls[c]` is set when byte i of chunk c is a control code, 0..26 (Ctrl-Z), or a
/// byte above 127.
/// `method` must be `best_mark_method()` or a slower one.
void mark_controls(MarkMethod method, const char* chunks, std::size_t count,
                   std::uint64_t* controls);

}  // namespace vorndal
