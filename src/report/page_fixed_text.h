#pragma once
// The HTML page's fixed text: its style sheet and its sorting script, the same on every page and
// written as they are.

#include <string_view>

namespace vorndal {

/// The `<style>` element, ended by a line end. Colours come in custom properties, one set for a
/// light, one for a dark reader setting and one for paper. It refers to nothing outside itself.
std::string_view page_style();

/// The `<script>` element, ended by a line end. It lets a click on a column's heading sort a table
/// of class "sortable" by that column: a heading of class "number" by its cells' numbers (a cell's
/// `data-sort` in place of its text where it has one; an empty cell lowest), from the highest
/// first, any other by text from A, and again the other way; equal rows keep their `data-line`
/// order. It fetches nothing; the page loses nothing without it.
std::string_view sort_script();

}  // namespace vorndal
