#include "text/line_source.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "text/failure.h"

#if VORNDAL_VECTOR && defined(__SSE2__)
#define VORNDAL_SSE2 1
#include <emmintrin.h>
#endif

namespace vorndal {

namespace {

constexpr unsigned char lf = 10;
constexpr unsigned char ff = 12;
constexpr unsigned char cr = 13;
constexpr unsigned char ctrl_z = 26;

// Room after the block: the NUL that follows the bytes read, and what may be read past them (16
// bytes by the search here, a 64-byte chunk by the plain-line marks, 100 bytes from the start of a
// line by the report's line copies). Allocated, never used as text.
constexpr std::size_t scan_slack = 512;

constexpr std::size_t page_count(std::size_t block_size) {
  return (block_size + scan_slack + 4095) / 4096;
}

// Returns the first of LF, FF, CR or Ctrl-Z in [p, limit), or limit. May look at up to 15 bytes
// past limit, which the block's slack makes safe.
const char* find_special(const char* p, const char* limit) {
#if VORNDAL_SSE2
  // Sixteen bytes at a time, flagging every byte up to Ctrl-Z; the few flagged bytes that are
  // not special (a tab, say) are passed over one by one.
  const __m128i highest = _mm_set1_epi8(ctrl_z);
  for (; p < limit; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, highest), v)));
    for (; mask != 0; mask &= mask - 1) {
      const char* const hit = p + __builtin_ctz(mask);
      if (hit >= limit) return limit;
      if (LineSource::is_special(*hit)) return hit;
    }
  }
  return limit;
#else
  while (p < limit && !LineSource::is_special(*p)) ++p;
  return p;
#endif
}

}  // namespace

LineSource::LineSource(ByteStream& stream, std::size_t block_size, Place place)
    : stream_(stream),
      block_size_(block_size),
      place_(std::move(place)),
      pages_(std::make_unique_for_overwrite<Page[]>(page_count(block_size))),
      block_(reinterpret_cast<char*>(pages_.get())),
      mark_method_(best_mark_method()),
      marks_(std::make_unique_for_overwrite<std::uint64_t[]>(
          (block_size + chunk_size - 1) / chunk_size + 1)) {}

bool LineSource::fill() {
  if (stream_ended_) return false;
  const std::size_t got = stream_.read(block_, block_size_);
  if (got == 0) {
    stream_ended_ = true;
    return false;
  }
  marked_ = false;
  pos_ = block_;
  end_ = block_ + got;
  *end_ = '\0';  // a control code after the bytes read, where a search for a line end stops
  return true;
}

void LineSource::mark_block() {
  const auto length = static_cast<std::size_t>(end_ - block_);
  const std::size_t chunks = (length + chunk_size - 1) / chunk_size;
  mark_controls(mark_method_, block_, chunks, marks_.get());
  // Past the bytes read lies what an earlier block left, or what was never read: marked as control
  // codes, so that the search for a line's end stops there.
  if (length % chunk_size != 0) marks_[chunks - 1] |= ~std::uint64_t{0} << length % chunk_size;
  marks_[chunks] = ~std::uint64_t{0};
  marked_ = true;
  // A byte that is no control code is a character of some line, which `end_of_input` cannot pass
  // over: every line taken before the block's last one shows that more follows.
  characters_end_ = block_;
  for (std::size_t c = chunks; c-- > 0;) {
    const std::uint64_t characters = ~marks_[c];
    if (characters != 0) {
      characters_end_ = block_ + c * chunk_size + chunk_size -
                        static_cast<unsigned>(std::countl_zero(characters));
      break;
    }
  }
}

bool LineSource::more_lines_shown_at(const char* next) const {
  const char* const end = end_;
  if (next == end) return false;
  if (!is_special(*next)) return true;  // a line with characters remains
  // The length of the LF or CR LF at `p` (before `end`), or 0.
  const auto line_end_at = [end](const char* p) -> std::size_t {
    if (*p == '\n') return 1;
    return *p == '\r' && p + 1 != end && p[1] == '\n' ? 2 : 0;
  };
  // An empty line remains; so does more when a character or another line end follows it.
  const std::size_t taken = line_end_at(next);
  if (taken == 0) return false;
  next += taken;
  return next != end && (!is_special(*next) || line_end_at(next) != 0);
}

LineSource::Item LineSource::scan_item() {
  if (held_line_end_) return Item::line_end;
  for (;;) {
    if (pos_ == end_ && !fill()) {
      // Text that no line end closed is a last line all the same.
      return previous_byte_ == lf || previous_byte_ == ff ? Item::end : Item::line_end;
    }
    const auto b = static_cast<unsigned char>(*pos_);
    if (b == cr || b == ctrl_z) {
      ++pos_;
    } else if (b == ff && previous_byte_ == lf) {
      previous_byte_ = ff;  // a page break right after a line end adds no line
      ++pos_;
    } else {
      return b == lf || b == ff ? Item::line_end : Item::character;
    }
  }
}

bool LineSource::take_common_line_end() {
  const char* p = pos_;
  if (p != end_ && *p == '\r') ++p;
  if (p == end_ || *p != '\n') return false;
  pos_ = p + 1;
  previous_byte_ = lf;
  return true;
}

void LineSource::take_line_end() {
  if (held_line_end_) {
    held_line_end_ = false;
  } else if (pos_ == end_) {
    previous_byte_ = lf;  // the end of the stream closed the last line
  } else {
    previous_byte_ = static_cast<unsigned char>(*pos_++);
  }
}

std::size_t LineSource::read_line(LineBuffer& line_buffer) {
  Item item = next_item();
  if (item == Item::end) throw ReadPastEnd();
  // A read after one that left its line end delivers the rest of that line, of its number.
  line_number_ += line_ended_;
  std::size_t count = 0;
  while (item == Item::character) {
    const char* run = pos_;
    const std::size_t room = std::min<std::size_t>(end_ - run, line_width - count);
    const char* const stop = find_special(run, run + room);
    std::memcpy(line_buffer.chars.data() + count, run, stop - run);
    count += stop - run;
    pos_ = stop;
    previous_byte_ = static_cast<unsigned char>(stop[-1]);
    // After 100 characters the rest of the line, with its end, is left for the next read.
    if (count == line_width || take_common_line_end()) {
      line_ended_ = count == line_width ? 0 : 1;
      line_buffer.last = count;
      return count;
    }
    item = next_item();
  }
  // The line ended before 100 characters, or at the end of the stream.
  take_line_end();
  line_ended_ = 1;
  line_buffer.last = count;
  return count;
}

bool LineSource::end_of_input() {
  if (at_character()) return false;
  if (held_line_end_ || !take_common_line_end()) {
    const Item first = next_item();
    if (first != Item::line_end) return first == Item::end;
    take_line_end();
  }
  // The line end is taken; hold it in the look-ahead store and look at what follows it.
  const Item second = next_item();
  held_line_end_ = true;
  return second == Item::end;
}

std::optional<std::uint64_t> LineSource::line_of_text_after() {
  LineBuffer line = blank_line;
  // A read that stopped after 100 characters left the rest of its line, which is that line's.
  while (line_ended_ == 0) read_line(line);
  while (next_item() != Item::end) {
    read_line(line);
    if (line.text().find_first_not_of(" \t") != std::string_view::npos) return line_number_;
  }
  return std::nullopt;
}

}  // namespace vorndal
