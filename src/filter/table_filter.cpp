#include "filter/table_filter.h"

#include "text/failure.h"

namespace vorndal::scan_detail {

Integer complexity_by_number_rules(std::string_view field, const Place& table,
                                   std::uint64_t line_number) {
  // The number rules know only the text; the place is the scan's to give.
  try {
    return to_integer(field);
  } catch (const BadNumber& bad) {
    throw BadNumber(bad.text(), bad.out_of_range(), at_line(table, line_number));
  }
}

}  // namespace vorndal::scan_detail
