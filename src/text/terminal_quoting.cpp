/*
 * Tells whether a name holds what a terminal would obey, and rewrites such a name as shell words
 * that show it. A name is first tested whole for being UTF-8, which settles whether it is walked
 * by characters or by bytes. The test and the quoting share that one walk, so both judge the same
 * pieces hostile. Harmless names pass through unescaped, with or without single quotes around
 * them.
 */
#include "text/terminal_quoting.h"

#include <cstddef>
#include <cstdint>

namespace vorndal {

namespace {

// The length of the UTF-8 sequence at `at` of `text` and the character it encodes; length 0 when
// the bytes there are no sequence (a stray or missing continuation byte, an overlong form, a
// surrogate, a character above U+10FFFF).
struct Sequence {
  std::size_t length = 0;
  std::uint32_t character = 0;
};

Sequence sequence_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {.length = 1, .character = lead};
  std::size_t length = 0;
  std::uint32_t character = 0;
  std::uint32_t lowest = 0;
  // 0xC0 and 0xC1 could lead only overlong forms of characters below 0x80, and 0xF5 up would lead
  // past U+10FFFF, so neither counts as a lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1Fu;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0Fu;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07u;
    lowest = 0x10000;
  } else {
    return {};
  }
  // Must precede the loop, which reads up to `length` bytes from `at` without a bound of its own.
  if (text.size() - at < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0u) != 0x80u) return {};
    character = (character << 6) | (next & 0x3Fu);
  }
  // Overlong forms have passed until here: 0xE0 0x80 0xAF decodes to 0x2F, below the 0x800 where
  // three bytes begin.
  if (character < lowest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    return {};
  }
  return {.length = length, .character = character};
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequence_at(text, at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

bool hostile_character(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

bool hostile_byte(unsigned char b) {
  return b < 0x20 || b >= 0x7F;
}

// Calls `each(from, length, hostile)` for every character of `name` (every byte, when the name is
// not UTF-8), in order.
template <typename Each>
void for_each_piece(std::string_view name, Each each) {
  // One broken sequence anywhere turns the whole name to bytes, its good sequences too.
  const bool utf8 = is_utf8(name);
  for (std::size_t at = 0; at < name.size();) {
    if (utf8) {
      const Sequence sequence = sequence_at(name, at);
      each(at, sequence.length, hostile_character(sequence.character));
      at += sequence.length;
    } else {
      each(at, std::size_t{1}, hostile_byte(static_cast<unsigned char>(name[at])));
      ++at;
    }
  }
}

// The escape of `byte` within $'...'.
void append_escape(std::string& to, unsigned char byte) {
  constexpr char letters[] = "abtnvfr";  // for bytes 7 to 13
  to += '\\';
  if (byte >= 7 && byte <= 13) {
    to += letters[byte - 7];
    return;
  }
  // The bits are split two, three and three: 0x1B gives 0, 3 and 3, written \033.
  to += static_cast<char>('0' + (byte >> 6));
  to += static_cast<char>('0' + ((byte >> 3) & 7));
  to += static_cast<char>('0' + (byte & 7));
}

std::string shell_quoted(std::string_view name) {
  enum class Open { none, plain, escapes };
  Open open = Open::none;
  std::string quoted;
  // Closes the open run before it opens the next, so that a, ESC, b becomes 'a'$'\033''b'; within
  // one run it adds nothing.
  const auto enter = [&](Open next) {
    if (open == next) return;
    if (open != Open::none) quoted += '\'';
    if (next == Open::escapes) quoted += '$';
    if (next != Open::none) quoted += '\'';
    open = next;
  };
  for_each_piece(name, [&](std::size_t from, std::size_t length, bool hostile) {
    if (hostile) {
      enter(Open::escapes);
      for (std::size_t i = 0; i < length; ++i) {
        append_escape(quoted, static_cast<unsigned char>(name[from + i]));
      }
    } else if (name[from] == '\'') {
      // Single quotes cannot hold a single quote, so it stands outside both kinds of run.
      enter(Open::none);
      quoted += "\\'";
    } else {
      enter(Open::plain);
      quoted += name.substr(from, length);
    }
  });
  // Closes the last run, if one is open.
  enter(Open::none);
  return quoted;
}

}  // namespace

bool needs_terminal_quoting(std::string_view name) {
  bool needs = false;
  for_each_piece(name, [&](std::size_t, std::size_t, bool hostile) { needs = needs || hostile; });
  return needs;
}

std::string terminal_quoted(std::string_view name) {
  if (needs_terminal_quoting(name)) return shell_quoted(name);
  std::string quoted = "'";
  quoted += name;
  quoted += '\'';
  return quoted;
}

std::string terminal_bare(std::string_view name) {
  if (needs_terminal_quoting(name)) return shell_quoted(name);
  return std::string(name);
}

}  // namespace vorndal
