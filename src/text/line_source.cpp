#include "text/line_source.h"

#include <algorithm>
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

LineSource::LineSource(ByteStream& stream, std::size_t block_size)
    : stream_(stream),
      block_size_(block_size),
      pages_(std::make_unique_for_overwrite<Page[]>(2 * page_count(block_size))),
      block_(reinterpret_cast<char*>(pages_.get())),
      spare_(reinterpret_cast<char*>(pages_.get() + page_count(block_size))) {}

LineSource::~LineSource() {
  stream_.drop_read_ahead();
}

bool LineSource::fill() {
  if (stream_ended_) return false;
  // The blocks take turns: the spare one, which a read ahead may have filled, is read next.
  const std::size_t got = stream_.read(spare_, block_size_);
  if (got == 0) {
    stream_ended_ = true;
    return false;
  }
  std::swap(block_, spare_);
  // A full block tells that more may follow: the stream may read it into the block just scanned
  // while this one is.
  if (got == block_size_) stream_.read_ahead(spare_, block_size_);
  ++fills_;
  pos_ = block_;
  end_ = block_ + got;
  *end_ = '\0';  // a control code after the bytes read, where a search for a line end stops
  return true;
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

std::size_t read_line(LineSource& source, LineBuffer& line_buffer) {
  LineSource::Item item = source.next_item();
  if (item == LineSource::Item::end) throw ReadPastEnd();
  std::size_t count = 0;
  while (item == LineSource::Item::character) {
    const char* run = source.pos_;
    const std::size_t room = std::min<std::size_t>(source.end_ - run, line_width - count);
    const char* const stop = find_special(run, run + room);
    std::memcpy(line_buffer.chars.data() + count, run, stop - run);
    count += stop - run;
    source.pos_ = stop;
    source.previous_byte_ = static_cast<unsigned char>(stop[-1]);
    // After 100 characters the rest of the line, with its end, is left for the next read.
    if (count == line_width || source.take_common_line_end()) {
      line_buffer.last = count;
      return count;
    }
    item = source.next_item();
  }
  // The line ended before 100 characters, or at the end of the stream.
  source.take_line_end();
  line_buffer.last = count;
  return count;
}

bool end_of_input(LineSource& source) {
  if (source.at_character()) return false;
  if (source.held_line_end_ || !source.take_common_line_end()) {
    const LineSource::Item first = source.next_item();
    if (first != LineSource::Item::line_end) return first == LineSource::Item::end;
    source.take_line_end();
  }
  // The line end is taken; hold it in the look-ahead store and look at what follows it.
  const LineSource::Item second = source.next_item();
  source.held_line_end_ = true;
  return second == LineSource::Item::end;
}

}  // namespace vorndal
