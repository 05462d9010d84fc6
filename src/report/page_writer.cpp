#include "report/page_writer.h"

#include <algorithm>

#include "report/utf8.h"

namespace vorndal {

namespace {

bool needs_escape(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

}  // namespace

void PageWriter::put_text(std::string_view bytes) {
  if (std::none_of(bytes.begin(), bytes.end(), needs_escape)) {
    out_.put(bytes);
    return;
  }
  const bool utf8 = is_utf8(bytes);
  text_.clear();
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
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
      text_ += c;
    } else {
      // Latin-1: the byte is the code point U+0080..U+00FF, two bytes in UTF-8.
      text_ += static_cast<char>(0xC0 | b >> 6);
      text_ += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  out_.put(text_);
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
