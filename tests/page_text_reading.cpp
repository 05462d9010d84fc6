/*
 * Finds text in an HTML page by searching for literal markup, without parsing it. The scanning is
 * done by pieces: piece takes its first result, rows narrows the page to one table and cuts out
 * its rows, and column_of takes one cell from each row through cells. text_of searches by itself.
 * The views returned point into the caller's text, which must outlive them.
 */
#include "page_text_reading.h"

namespace vorndal {

std::vector<std::string_view> pieces(std::string_view text, std::string_view open,
                                     std::string_view close) {
  std::vector<std::string_view> found;
  for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at)) {
    const std::size_t end = text.find(close, at);
    // An opening without its closing ends the search, and the unfinished piece is not returned.
    if (end == std::string_view::npos) break;
    found.push_back(text.substr(at, end + close.size() - at));
    at = end + close.size();
  }
  return found;
}

std::string_view piece(std::string_view text, std::string_view open, std::string_view close) {
  const std::vector<std::string_view> found = pieces(text, open, close);
  return found.empty() ? std::string_view() : found.front();
}

std::vector<std::string> cells(std::string_view row) {
  std::vector<std::string> contents;
  for (const std::string_view cell : pieces(row, "<td", "</td>")) {
    const std::size_t start = cell.find('>') + 1;
    // The 5 is the length of the closing tag: a cell of 11 characters whose contents start at 4
    // keeps 11 - 4 - 5 = 2.
    contents.emplace_back(cell.substr(start, cell.size() - start - 5));
  }
  return contents;
}

std::vector<std::string_view> rows(std::string_view page, std::string_view table) {
  // The id must be the last attribute of its tag, as the tag has to end right behind it.
  const std::string open = " id=\"" + std::string(table) + "\">";
  return pieces(piece(page, open, "</table>"), "<tr data-line", "</tr>");
}

std::vector<std::string> column_of(std::string_view page, std::string_view table,
                                   std::size_t column) {
  std::vector<std::string> column_cells;
  for (const std::string_view row : rows(page, table)) column_cells.push_back(cells(row)[column]);
  return column_cells;
}

std::string text_of(std::string_view page, std::string_view id) {
  const std::string open = "id=\"" + std::string(id) + "\">";
  const std::size_t start = page.find(open);
  if (start == std::string_view::npos) return "(no element " + std::string(id) + ")";
  const std::size_t from = start + open.size();
  return std::string(page.substr(from, page.find('<', from) - from));
}

}  // namespace vorndal
