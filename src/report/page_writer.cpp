#include "report/page_writer.h"

#include <algorithm>

#include "report/utf8.h"

namespace vorndal {

namespace {

bool needs_escape(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b >= 0x7F || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

// Whether a name's character would not show as itself: a control character (C0, DEL, C1) or one
// that reorders the text around it (the bidirectional embeddings, overrides and isolates).
bool hidden_character(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

// The length of the well-formed UTF-8 sequence whose lead byte is `lead`.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

// The code point of a well-formed UTF-8 sequence.
char32_t code_point(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return lead;
  char32_t code = lead & (0x7F >> sequence.size());
  for (std::size_t i = 1; i < sequence.size(); ++i) {
    code = code << 6 | (static_cast<unsigned char>(sequence[i]) & 0x3F);
  }
  return code;
}

}  // namespace

void PageWriter::put_text(std::string_view bytes) {
  put_escaped(bytes, true);
}

void PageWriter::put_plain_text(std::string_view bytes) {
  put_escaped(bytes, false);
}

void PageWriter::put_escaped(std::string_view bytes, bool styled) {
  if (std::none_of(bytes.begin(), bytes.end(), needs_escape)) {
    out_.put(bytes);
    return;
  }
  const bool utf8 = is_utf8(bytes);
  text_.clear();
  for (std::size_t at = 0; at < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = utf8 ? sequence_length(b) : 1;
    const std::string_view sequence = bytes.substr(at, length);
    at += length;
    // Latin-1: the byte is the code point.
    const char32_t code = utf8 ? code_point(sequence) : b;
    if (hidden_character(code)) {
      append_escape(code, styled);
      continue;
    }
    switch (code) {
      case '&':
        text_ += "&amp;";
        continue;
      case '<':
        text_ += "&lt;";
        continue;
      case '>':
        text_ += "&gt;";
        continue;
      case '"':
        text_ += "&quot;";
        continue;
      case '\'':
        text_ += "&#39;";
        continue;
      default:
        break;
    }
    if (b < 0x80 || utf8) {
      text_ += sequence;
    } else {
      // Latin-1 U+00A0..U+00FF, two bytes in UTF-8.
      text_ += static_cast<char>(0xC0 | b >> 6);
      text_ += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  out_.put(text_);
}

// A character that would not show as itself, as the escape that names it: \xHH below U+0100,
// \uHHHH above, in lower-case hexadecimal; `styled`, in a span that sets it apart from the name's
// own characters.
void PageWriter::append_escape(char32_t code, bool styled) {
  constexpr std::string_view digits = "0123456789abcdef";
  if (styled) text_ += "<span class=\"esc\">";
  text_ += code < 0x100 ? "\\x" : "\\u";
  for (int shift = code < 0x100 ? 4 : 12; shift >= 0; shift -= 4)
    text_ += digits[code >> shift & 0xF];
  if (styled) text_ += "</span>";
}

void PageWriter::put_file_name(std::string_view file, std::string_view ext) {
  put_text(file);
  if (!ext.empty()) {
    put(".");
    put_text(ext);
  }
}

void PageWriter::put_file_cell(std::optional<std::string_view> file, std::string_view ext) {
  if (!file) {
    put("<td class=\"none\" title=\"no source-file line above this row\">none</td>");
    return;
  }
  put("<td>");
  put_file_name(*file, ext);
  put("</td>");
}

void PageWriter::start_routine_row(std::uint64_t line, std::optional<std::string_view> file,
                                   std::string_view ext, std::string_view routine,
                                   Integer complexity) {
  put("<tr data-line=\"");
  put_number(line);
  put("\">");
  put_file_cell(file, ext);
  put("<td>");
  put_text(routine);
  put("</td>");
  put_number_cell(complexity);
}

}  // namespace vorndal
