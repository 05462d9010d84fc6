#pragma once
// The table scan's fast path through the line rules: lines taken where they lie in the block the
// line source has read, when the exact reader would deliver exactly their bytes.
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

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "text/line_source.h"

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

/// Takes plain lines from a line source, in place in its block.
class PlainLines {
 public:
  explicit PlainLines(LineSource& source, MarkMethod method = best_mark_method());

  /// Finds the source's reading position. Call it before the first `take_lines` and after every
  /// `read_line` or `end_of_input` on the source: `take_lines` relies on the source standing where
  /// it left it.
  void resume();

  /// Why `take_lines` returned.
  enum class RunEnd {
    not_plain,    // the next line is not plain: nothing of it is taken
    stopped,      // `on_line` returned false
    end_unknown,  // only `end_of_input` can tell whether another line follows
  };

  /// Takes plain lines one after another and calls `on_line(characters)` for each. When it returns
  /// true and the block shows that `end_of_input` would say false, calls `on_more()` and goes on
  /// with the next line. On return, and when `on_line` throws, the source stands exactly where
  /// `read_line` would have left it after the last line taken. The characters stay valid until the
  /// source reads again.
  template <class OnLine, class OnMore>
  RunEnd take_lines(OnLine&& on_line, OnMore&& on_more) {
    LineSource& s = source_;
    assert(s.pos_ == left_at_ && s.fills_ == left_fill_);
    // The cursor lives in locals for the run, so that the handler's writes cannot make the
    // compiler reload it.
    const char* chunk = chunk_;
    const std::uint64_t* mark = mark_;
    std::uint64_t controls = controls_;
    const char* const characters_end = characters_end_;
    const auto next_chunk = [&] {
      chunk += chunk_size;
      controls = *++mark;
    };
    // The source is told where the lines taken end when the run ends, also by a throw from
    // `on_line`, rather than line by line.
    struct Taken {
      LineSource& source;
      const char* at;
      void tell() const {
        if (at != source.pos_) {
          source.pos_ = at;
          source.previous_byte_ = '\n';
        }
      }
      ~Taken() { tell(); }
    } taken{s, s.pos_};
    RunEnd outcome;
    const char* start = s.pos_;
    for (;;) {
      // The first control code at or after `start`. The NUL after the bytes read is one (and bits
      // past it are all set), so no test of the end is needed here or below.
      while (controls == 0) next_chunk();
      const char* const first = chunk + static_cast<unsigned>(std::countr_zero(controls));
      const char* line_end = first;
      if (*first == '\r') {
        // The one control code a plain line may hold: the CR of its CR LF.
        line_end = first + 1;
        if (*line_end != '\n') {
          outcome = RunEnd::not_plain;
          break;
        }
      } else if (*first != '\n') {
        outcome = RunEnd::not_plain;
        break;
      }
      const auto length = static_cast<std::size_t>(first - start);
      if (length >= line_width) {
        outcome = RunEnd::not_plain;
        break;
      }
      controls &= controls - 1;
      if (line_end != first) {
        // The LF after the CR: the next mark, in this chunk or at the start of the next.
        if (controls == 0) next_chunk();
        controls &= controls - 1;
      }
      const char* const next = line_end + 1;
      taken.at = next;
      if (!on_line(std::string_view(start, length))) {
        outcome = RunEnd::stopped;
        break;
      }
      // The end test: a character at or after `next` shows that a line with characters remains.
      // Only the last lines of the block, after its last character, need more of a look.
      if (next >= characters_end && !more_lines_shown_at(next)) {
        outcome = RunEnd::end_unknown;
        break;
      }
      on_more();
      start = next;
    }
    chunk_ = chunk;
    mark_ = mark;
    controls_ = controls;
    taken.tell();
#ifndef NDEBUG
    left_at_ = s.pos_;
#endif
    return outcome;
  }

 private:
  /// Marks the whole block the source holds, and the chunk after its end as all control codes.
  void mark_block();
  /// True when `end_of_input` would say false with the reading position at `next` (and no
  /// look-ahead held), and the bytes in the block already show it: a character comes next, or an
  /// empty line and then a character or a line end. False when only `end_of_input` can tell.
  bool more_lines_shown_at(const char* next) const;

  LineSource& source_;
  MarkMethod method_;
  std::unique_ptr<std::uint64_t[]> marks_;  // the control codes of each chunk of the block
  std::size_t marked_fill_ = 0;  // the block (by its fill count) that `marks_` describe; 0: none
  const char* chunk_ = nullptr;  // the chunk holding the reading position
  const std::uint64_t* mark_ = nullptr;   // its marks
  std::uint64_t controls_ = 0;            // its control codes at or after the reading position
  const char* characters_end_ = nullptr;  // just after the block's last character, or its start
#ifndef NDEBUG
  const char* left_at_ = nullptr;  // where `take_lines` or `resume` left the source, to check that
  std::size_t left_fill_ = 0;      // nothing else has read it since
#endif
};

}  // namespace vorndal
