#pragma once
// Reading the HTML page's text in the page's tests: its pieces, its tables' rows and cells, and
// the text of an element.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorndal {

/// Each piece of `text` from an `open` to the next `close`, both included.
std::vector<std::string_view> pieces(std::string_view text, std::string_view open,
                                     std::string_view close);

/// The first piece of `text` from `open` to `close`, or nothing.
std::string_view piece(std::string_view text, std::string_view open, std::string_view close);

/// The contents of the cells of a table row.
std::vector<std::string> cells(std::string_view row);

/// The body rows of the table with the id `table`.
std::vector<std::string_view> rows(std::string_view page, std::string_view table);

/// The cells of column `column` of the table with the id `table`, row by row.
std::vector<std::string> column_of(std::string_view page, std::string_view table,
                                   std::size_t column);

/// The text of the element with the id `id` (an element without elements inside).
std::string text_of(std::string_view page, std::string_view id);

}  // namespace vorndal
