// Writes real summaries, one file each, for the summary's schema test to validate: the example
// table alone, against its own summary, changed against the summary of the earlier version, and
// names that are not UTF-8 or stand above every source-file line.
//
//   summary_samples FIXTURES_DIR OUT_DIR

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "report/baseline.h"
#include "report/summary_document.h"
#include "support/table_findings.h"

namespace vorndal {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// The summary of `table` at `threshold`, as a run writes it, compared with `baseline_text` when
// it is not empty.
std::string summary(const std::string& table, Integer threshold,
                    const std::string& baseline_text = {}) {
  if (baseline_text.empty()) return table_summary(table, threshold);
  const Baseline baseline = read_baseline(baseline_text, "base.json");
  return table_summary(table, threshold, &baseline);
}

// The summary as it was written before summaries had a version.
std::string earlier_summary(const std::string& table, Integer threshold) {
  nlohmann::json earlier = nlohmann::json::parse(summary(table, threshold));
  earlier.erase("version");
  earlier.erase("tool");
  earlier.erase("below_files");
  earlier.erase("below");
  for (nlohmann::json& row : earlier["rows"]) {
    row.erase("ext");
    row.erase("columns");
    for (const char* bytes : {"file_bytes", "ext_bytes", "routine_bytes"}) row.erase(bytes);
  }
  return earlier.dump();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no '" + from + "' in the table");
  return text.replace(at, from.size(), to);
}

void write_samples(const std::string& fixtures, const std::string& out) {
  const std::string example = read_file(fixtures + "/EXAMPLE.TBL");
  write_file(out + "/alone.json", summary(example, 10));
  write_file(out + "/against_itself.json", summary(example, 10, summary(example, 10)));

  // parse_expr grows, parse_stmt shrinks, next_token falls below the threshold, old_gone goes,
  // parse_new comes.
  std::string changed = replaced(example, "  parse_expr     14", "  parse_expr     15");
  changed = replaced(changed, "  parse_stmt     57", "  parse_stmt     50");
  changed = replaced(changed, "  next_token    123", "  next_token      1");
  changed = replaced(changed, "lexer ",
                     "  parse_new      33   40      12   14     15      1      1      "
                     "17 10  10\r\nlexer ");
  const std::string before = replaced(
      example, "lexer ",
      "  old_gone       20   40      12   14     15      1      1      17 10  10\r\nlexer ");
  write_file(out + "/changed.json", summary(changed, 10, earlier_summary(before, 10)));
  write_file(out + "/changed_v3.json", summary(changed, 10, summary(example, 5)));
  write_file(out + "/changed_v3_above.json", summary(changed, 5, summary(example, 15)));

  const std::string odd_names =
      "  before_any     12   14       x   58     62      9     11      82 11  13\r\n"
      "caf\xe9 \x01tab\t\"q\\       c\r\n"
      "  ol\xe9_latin1     30\r\n"
      "fran\xc3\xa7ois.c\r\n"
      "  na\xc3\xafve         31\r\n"
      "  TOTALS\r\n";
  write_file(out + "/odd_names.json", summary(odd_names, 1, earlier_summary(odd_names, 1)));
  write_file(out + "/empty.json", summary("  TOTALS\r\n", 0, summary("  TOTALS\r\n", 0)));
}

}  // namespace
}  // namespace vorndal

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: summary_samples FIXTURES_DIR OUT_DIR\n", stderr);
    return 2;
  }
  try {
    vorndal::write_samples(argv[1], argv[2]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "summary_samples: %s\n", failure.what());
    return 1;
  }
  return 0;
}
