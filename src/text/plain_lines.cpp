#include "text/plain_lines.h"

#include <bit>

#if VORNDAL_VECTOR && defined(__x86_64__)
#define VORNDAL_X86_VECTOR 1
#include <immintrin.h>
#endif

namespace vorndal {

namespace {

constexpr unsigned char lf = 10;
constexpr unsigned char highest_control = 26;  // Ctrl-Z

void mark_plain(const char* chunks, std::size_t count, ChunkMarks* marks) {
  for (std::size_t c = 0; c < count; ++c) {
    ChunkMarks m;
    for (std::size_t i = 0; i < chunk_size; ++i) {
      const auto b = static_cast<unsigned char>(chunks[c * chunk_size + i]);
      m.line_ends |= std::uint64_t{b == lf} << i;
      m.controls |= std::uint64_t{b <= highest_control} << i;
    }
    marks[c] = m;
  }
}

#if VORNDAL_X86_VECTOR
// A byte is a control code when the unsigned minimum of it and Ctrl-Z is itself.
void mark_sse2(const char* chunks, std::size_t count, ChunkMarks* marks) {
  const __m128i line_end = _mm_set1_epi8(static_cast<char>(lf));
  const __m128i highest = _mm_set1_epi8(static_cast<char>(highest_control));
  for (std::size_t c = 0; c < count; ++c) {
    ChunkMarks m;
    for (std::size_t i = 0; i < chunk_size; i += 16) {
      const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(chunks + c * chunk_size + i));
      const auto ends = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, line_end)));
      const auto controls =
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, highest), v)));
      m.line_ends |= std::uint64_t{ends} << i;
      m.controls |= std::uint64_t{controls} << i;
    }
    marks[c] = m;
  }
}

[[gnu::target("avx2")]] inline std::uint64_t mask(__m256i flags) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(flags))};
}

[[gnu::target("avx2")]] void mark_avx2(const char* chunks, std::size_t count, ChunkMarks* marks) {
  const __m256i line_end = _mm256_set1_epi8(static_cast<char>(lf));
  const __m256i highest = _mm256_set1_epi8(static_cast<char>(highest_control));
  for (std::size_t c = 0; c < count; ++c) {
    const char* const chunk = chunks + c * chunk_size;
    const __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i*>(chunk));
    const __m256i high = _mm256_load_si256(reinterpret_cast<const __m256i*>(chunk + 32));
    marks[c].line_ends =
        mask(_mm256_cmpeq_epi8(low, line_end)) | mask(_mm256_cmpeq_epi8(high, line_end)) << 32;
    marks[c].controls = mask(_mm256_cmpeq_epi8(_mm256_min_epu8(low, highest), low)) |
                        mask(_mm256_cmpeq_epi8(_mm256_min_epu8(high, highest), high)) << 32;
  }
}
#endif

}  // namespace

MarkMethod best_mark_method() {
#if VORNDAL_X86_VECTOR
  return __builtin_cpu_supports("avx2") ? MarkMethod::avx2 : MarkMethod::sse2;
#else
  return MarkMethod::plain;
#endif
}

void mark_chunks(MarkMethod method, const char* chunks, std::size_t count, ChunkMarks* marks) {
  switch (method) {
#if VORNDAL_X86_VECTOR
    case MarkMethod::avx2:
      return mark_avx2(chunks, count, marks);
    case MarkMethod::sse2:
      return mark_sse2(chunks, count, marks);
#endif
    default:
      return mark_plain(chunks, count, marks);
  }
}

PlainLines::PlainLines(LineSource& source, MarkMethod method) : source_(source), method_(method) {}

void PlainLines::mark_from(std::size_t chunk) {
  const char* const first = source_.block_ + chunk * chunk_size;
  mark_chunks(method_, first, stretch, marks_.data());
  marked_fill_ = source_.fills_;
  first_chunk_ = chunk;
  // What lies past the bytes read is left over from an earlier block, or was never read: it ends
  // no line.
  const auto read = static_cast<std::size_t>(source_.end_ - first);
  for (std::size_t i = 0; i < stretch; ++i) {
    const std::size_t from = i * chunk_size;
    if (read <= from) {
      marks_[i].line_ends = 0;
    } else if (read < from + chunk_size) {
      marks_[i].line_ends &= (std::uint64_t{1} << (read - from)) - 1;
    }
  }
}

std::optional<std::string_view> PlainLines::take() {
  LineSource& s = source_;
  const char* const start = s.pos_;
  if (start == s.end_ || s.held_line_end_) return std::nullopt;
  const auto offset = static_cast<std::size_t>(start - s.block_);
  std::size_t chunk = offset / chunk_size;
  std::size_t shift = offset % chunk_size;
  bool cr_before = false;  // the chunk before ended in a CR, the line's only control code so far
  // A plain line's end lies at most 100 bytes (99 characters and a CR) past its start: within the
  // third chunk at the latest.
  for (int seen = 0; seen < 3; ++seen, ++chunk, shift = 0) {
    const ChunkMarks& marks = marks_of(chunk);
    const std::uint64_t ends = marks.line_ends >> shift;
    const std::uint64_t controls = marks.controls >> shift;
    if (ends != 0) {
      const int at = std::countr_zero(ends);
      const char* const line_end = s.block_ + chunk * chunk_size + shift + at;
      const std::uint64_t before_end = controls & ((std::uint64_t{1} << at) - 1);
      std::size_t length = static_cast<std::size_t>(line_end - start);
      if (cr_before) {
        if (at != 0) return std::nullopt;  // that CR stands inside the line
        --length;
      } else if (before_end != 0) {
        // The one control code a plain line may hold: the CR of its CR LF.
        if (before_end != std::uint64_t{1} << (at - 1) || line_end[-1] != '\r') return std::nullopt;
        --length;
      }
      if (length >= line_width) return std::nullopt;
      s.pos_ = line_end + 1;
      s.previous_byte_ = lf;
      return std::string_view(start, length);
    }
    // No line end in the rest of this chunk: the line goes on into the next one.
    const std::uint64_t last_byte = std::uint64_t{1} << (chunk_size - 1 - shift);
    if (cr_before) return std::nullopt;
    if (controls != 0) {
      if (controls != last_byte || s.block_[chunk * chunk_size + chunk_size - 1] != '\r') {
        return std::nullopt;
      }
      cr_before = true;
    }
    if (s.block_ + (chunk + 1) * chunk_size >= s.end_) return std::nullopt;  // cut by the block's end
  }
  return std::nullopt;
}

bool PlainLines::more_lines_shown() const {
  const char* p = source_.pos_;
  const char* const end = source_.end_;
  // The length of the LF or CR LF at p, or 0.
  const auto line_end_at = [end](const char* q) -> std::size_t {
    if (*q == '\n') return 1;
    return *q == '\r' && q + 1 != end && q[1] == '\n' ? 2 : 0;
  };
  if (p == end) return false;
  if (!LineSource::is_special(*p)) return true;  // a character: a line with characters remains
  const std::size_t taken = line_end_at(p);
  if (taken == 0) return false;
  // An empty line: more than it remains when a character or another line end follows.
  p += taken;
  return p != end && (!LineSource::is_special(*p) || line_end_at(p) != 0);
}

}  // namespace vorndal
