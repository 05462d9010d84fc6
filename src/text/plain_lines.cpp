#include "text/plain_lines.h"

#if VORNDAL_VECTOR && defined(__x86_64__)
#define VORNDAL_X86_VECTOR 1
#include <immintrin.h>
#endif

namespace vorndal {

namespace {

void mark_plain(const char* chunks, std::size_t count, std::uint64_t* controls) {
  for (std::size_t c = 0; c < count; ++c) {
    std::uint64_t marks = 0;
    for (std::size_t i = 0; i < chunk_size; ++i) {
      const auto b = static_cast<unsigned char>(chunks[c * chunk_size + i]);
      marks |= std::uint64_t{b <= highest_control || b > highest_ascii} << i;
    }
    controls[c] = marks;
  }
}

#if VORNDAL_X86_VECTOR
// As signed bytes, the control codes and the bytes above 127 are exactly those below 27: adding -27
// with signed saturation sets the top bit of exactly those, so one addition and one mask
// extraction mark 16 or 32 bytes.
constexpr char minus_first_unmarked = -(highest_control + 1);

void mark_sse2(const char* chunks, std::size_t count, std::uint64_t* controls) {
  const __m128i bound = _mm_set1_epi8(minus_first_unmarked);
  for (std::size_t c = 0; c < count; ++c) {
    std::uint64_t marks = 0;
    for (std::size_t i = 0; i < chunk_size; i += 16) {
      const __m128i v =
          _mm_load_si128(reinterpret_cast<const __m128i*>(chunks + c * chunk_size + i));
      const int flags = _mm_movemask_epi8(_mm_adds_epi8(v, bound));
      marks |= std::uint64_t{static_cast<std::uint16_t>(flags)} << i;
    }
    controls[c] = marks;
  }
}

// The marked bytes of the 32 bytes at `half`.
[[gnu::target("avx2")]] inline std::uint64_t marked(const char* half) {
  const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(half));
  const int flags =
      _mm256_movemask_epi8(_mm256_adds_epi8(v, _mm256_set1_epi8(minus_first_unmarked)));
  return std::uint64_t{static_cast<std::uint32_t>(flags)};
}

// The marked bytes of the chunk at `chunk`.
[[gnu::target("avx2")]] inline std::uint64_t mark(const char* chunk) {
  return marked(chunk) | marked(chunk + 32) << 32;
}

[[gnu::target("avx2")]] void mark_avx2(const char* chunks, std::size_t count,
                                       std::uint64_t* controls) {
  // Four chunks a round, which quarters the loop's own cost.
  std::size_t c = 0;
  for (; c + 4 <= count; c += 4) {
    const char* const chunk = chunks + c * chunk_size;
    controls[c] = mark(chunk);
    controls[c + 1] = mark(chunk + chunk_size);
    controls[c + 2] = mark(chunk + 2 * chunk_size);
    controls[c + 3] = mark(chunk + 3 * chunk_size);
  }
  for (; c < count; ++c) controls[c] = mark(chunks + c * chunk_size);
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

void mark_controls(MarkMethod method, const char* chunks, std::size_t count,
                   std::uint64_t* controls) {
  switch (method) {
#if VORNDAL_X86_VECTOR
    case MarkMethod::avx2:
      return mark_avx2(chunks, count, controls);
    case MarkMethod::sse2:
      return mark_sse2(chunks, count, controls);
#endif
    default:
      return mark_plain(chunks, count, controls);
  }
}

}  // namespace vorndal
