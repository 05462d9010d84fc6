// The summary, version 3: its fields read back with a real parser, with and without a comparison,
// names that are not UTF-8, and its layout.

#include "report/summary_document.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/json_string.h"
#include "support/memory_stream.h"
#include "text/line_source.h"
#include "text/output.h"

namespace vorndal {
namespace {

using json = nlohmann::json;
using Columns = std::array<std::optional<std::int64_t>, column_count>;

// Between them the two rows cover the cases a writer can confuse: no file at all against a file
// with an empty extension, a single missing column, a negative column, and a row whose columns are
// all missing, since Columns{} leaves every optional empty.
const std::vector<RoutineRecord> two_rows = {
    {.line = 2,
     .file = std::nullopt,
     .ext = std::nullopt,
     .routine = "before_any",
     .complexity = 12,
     .columns = Columns{12, 14, std::nullopt, 3, 4, 5, 6, 7, 8, -9}},
    {.line = 7,
     .file = "parser",
     .ext = "",
     .routine = "parse_expr",
     .complexity = 200,
     .columns = Columns{}},
};

// The range counts differ from one another, so a shifted or swapped range shows up, and some
// figures are too large for 16 bits. Only at_or_above follows the rows passed in; the other totals
// are fixed and need not add up. Tests that want a comparison set it afterwards.
RunFacts facts_of(std::span<const RoutineRecord> rows) {
  return {.tool_version = "9.8.7",
          .table = "T.TBL",
          .threshold = 10,
          .language = SourceLanguage::ada,
          .routines = 70000,
          .range_counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 40000},
          .at_or_above = rows.size(),
          .comparison = std::nullopt};
}

// Reads the document through a parser, so spacing does not matter here; the Layout test pins the
// exact text.
TEST(SummaryDocument, FieldsWithoutABaseline) {
  const std::string text = summary_document(facts_of(two_rows), two_rows);
  ASSERT_TRUE(text.ends_with("}\n"));
  const json summary = json::parse(text);
  EXPECT_EQ(summary["version"], 3);
  EXPECT_EQ(summary["tool"], "vorndal-filter 9.8.7");
  EXPECT_EQ(summary["table"], "T.TBL");
  EXPECT_EQ(summary["threshold"], 10);
  EXPECT_EQ(summary["language"], "Ada");
  EXPECT_EQ(summary["routines"], 70000);
  EXPECT_EQ(summary["at_or_above"], 2);
  EXPECT_FALSE(summary.contains("baseline"));

  const char* const labels[] = {"1..5",   "6..10",  "11..15", "16..20", "21..25",  "26..30",
                                "31..35", "36..40", "41..45", "46..50", "51..100", "101.."};
  // An assertion rather than an expectation, because the loop below indexes twelve entries.
  ASSERT_EQ(summary["profile"].size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(labels[i]);
    const json& entry = summary["profile"][i];
    EXPECT_EQ(entry["range"], labels[i]);
    EXPECT_EQ(entry["count"], i < 11 ? i + 1 : 40000);
    // The first ten ranges are five wide: for i = 3 the low bound is 5 * 3 + 1 = 16 and the high
    // bound 5 * 3 + 5 = 20. The last two start at 51 and 101 instead.
    EXPECT_EQ(entry["low"], i < 10 ? 5 * i + 1 : i == 10 ? 51 : 101);
    if (i < 11) {
      EXPECT_EQ(entry["high"], i < 10 ? 5 * i + 5 : 100);
    } else {
      // The open-ended last range still has a "high" member, with null as its value.
      EXPECT_TRUE(entry["high"].is_null());
    }
  }

  ASSERT_EQ(summary["rows"].size(), 2u);
  // Whole objects are compared, so this also shows that a row written without a comparison has no
  // "change" or "baseline_complexity" member.
  EXPECT_EQ(summary["rows"][0],
            json::parse(R"({"line": 2, "file": null, "ext": null, "routine": "before_any",
                            "complexity": 12, "columns": [12, 14, null, 3, 4, 5, 6, 7, 8, -9]})"));
  // The empty extension stays an empty string; null is kept for a name that is absent.
  EXPECT_EQ(summary["rows"][1],
            json::parse(R"({"line": 7, "file": "parser", "ext": "", "routine": "parse_expr",
                            "complexity": 200, "columns": [null, null, null, null, null, null,
                                                           null, null, null, null]})"));
}

TEST(SummaryDocument, FieldsWithABaseline) {
  // Matched to the rows by position: the first entry belongs to before_any, the second to
  // parse_expr.
  const std::vector<RowComparison> changes = {
      {.change = Change::new_routine, .baseline_complexity = std::nullopt},
      {.change = Change::worse, .baseline_complexity = 150},
  };
  // Deliberately not in line order, 9 before 1: the expected "gone_rows" below keep the order
  // given here.
  const std::vector<GoneRow> gone = {
      {.file = "lexer", .ext = std::nullopt, .routine = "old_one", .complexity = 31, .line = 9},
      {.file = std::nullopt, .ext = std::nullopt, .routine = "first", .complexity = 11, .line = 1},
  };
  RunFacts facts = facts_of(two_rows);
  facts.comparison =
      ComparisonFacts{.baseline_file = "base.json",
                      .baseline_threshold = 8,
                      .counts = {.new_routines = 1, .worse = 1, .same = 0, .better = 0, .gone = 2}};
  const json summary = json::parse(summary_document(facts, two_rows, changes, gone));
  EXPECT_EQ(summary["rows"][0]["change"], "new");
  // Checked before the member is read, because operator[] on a const nlohmann::json must not be
  // given a missing key. A new routine has the member, holding null.
  ASSERT_TRUE(summary["rows"][0].contains("baseline_complexity"));
  EXPECT_TRUE(summary["rows"][0]["baseline_complexity"].is_null());
  EXPECT_EQ(summary["rows"][1]["change"], "worse");
  EXPECT_EQ(summary["rows"][1]["baseline_complexity"], 150);
  EXPECT_EQ(summary["baseline"], json::parse(R"({
      "file": "base.json", "threshold": 8,
      "new": 1, "worse": 1, "same": 0, "better": 0, "gone": 2,
      "gone_rows": [
        {"line": 9, "file": "lexer", "ext": null, "routine": "old_one", "complexity": 31},
        {"line": 1, "file": null, "ext": null, "routine": "first", "complexity": 11}],
      "better_rows": []})"));

  // In the order of the Change enumerators, since the loop casts the index to Change: 0 must be
  // new and 3 better. Reordering the enum means reordering this list.
  const std::vector<std::string> names = {"new", "worse", "same", "better"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::vector<RowComparison> one = {
        {.change = static_cast<Change>(i), .baseline_complexity = 5}};
    // Facts, rows and changes are all cut to one row so that they still agree in length. The
    // comparison counts stay at zero, as only the row's own "change" is looked at.
    facts = facts_of(std::span(two_rows).first(1));
    facts.comparison = ComparisonFacts{.baseline_file = "b", .baseline_threshold = 0, .counts = {}};
    EXPECT_EQ(json::parse(
                  summary_document(facts, std::span(two_rows).first(1), one))["rows"][0]["change"],
              names[i]);
  }
}

// Each text is UTF-8 as it is, or else Latin-1, byte for byte; control characters are escaped.
TEST(SummaryDocument, NamesThatAreNotUtf8ReadAsLatin1) {
  // Decoding is decided for the whole text. In the third case the final e9 is not valid UTF-8, so
  // the good pair c3 a9 before it is also read as two Latin-1 characters. The fourth would encode
  // a surrogate, which UTF-8 forbids, so its three bytes become three characters. The last case
  // gives its length because a NUL would otherwise end the string.
  const struct {
    std::string bytes;
    std::string decoded;
  } cases[] = {
      {.bytes = "caf\xc3\xa9 \xe2\x82\xac", .decoded = "caf\xc3\xa9 \xe2\x82\xac"},
      {.bytes = "caf\xe9", .decoded = "caf\xc3\xa9"},
      {.bytes = "\xc3\xa9\xe9", .decoded = "\xc3\x83\xc2\xa9\xc3\xa9"},  // one bad byte: all
      {.bytes = "\xed\xa0\x80", .decoded = "\xc3\xad\xc2\xa0\xc2\x80"},  // a surrogate
      {.bytes = std::string("\0\x01\t\"\\\x7f", 6), .decoded = std::string("\0\x01\t\"\\\x7f", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(summary_text(c.bytes), c.decoded);
    // The same bytes go into every name the document carries here, so that no field can escape or
    // decode them differently.
    const std::vector<RoutineRecord> rows = {{.line = 1,
                                              .file = c.bytes,
                                              .ext = c.bytes,
                                              .routine = c.bytes,
                                              .complexity = 1,
                                              .columns = {}}};
    const std::vector<GoneRow> gone = {
        {.file = c.bytes, .ext = c.bytes, .routine = c.bytes, .complexity = 1, .line = 1}};
    // One default entry, to pair with the single row.
    const std::vector<RowComparison> changes(1);
    RunFacts facts = facts_of(rows);
    facts.table = c.bytes;
    facts.comparison =
        ComparisonFacts{.baseline_file = c.bytes, .baseline_threshold = 0, .counts = {}};
    const std::string text = summary_document(facts, rows, changes, gone);
    // A NUL in a name may appear only in its escaped form, never as a raw byte.
    EXPECT_EQ(text.find('\0'), std::string::npos);
    const json summary = json::parse(text);
    for (const json& got :
         {summary["table"], summary["rows"][0]["file"], summary["rows"][0]["ext"],
          summary["rows"][0]["routine"], summary["baseline"]["file"],
          summary["baseline"]["gone_rows"][0]["file"], summary["baseline"]["gone_rows"][0]["ext"],
          summary["baseline"]["gone_rows"][0]["routine"]}) {
      EXPECT_EQ(got, c.decoded);
    }
    // Written byte for byte as nlohmann-json writes the decoded text.
    const std::string written = json(c.decoded).dump();
    // Members of the top level have a blank after the colon and a line of their own; those inside
    // a row, checked next, have neither.
    EXPECT_NE(text.find("\"table\": " + written + ",\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"routine\":" + written + ","), std::string::npos) << text;
  }
}

// Every string is escaped as nlohmann-json's dump escapes it: each ASCII byte alone and amid
// others, and characters of two, three and four bytes.
TEST(SummaryDocument, StringsEscapedAsNlohmannJsonDoes) {
  // The last text holds characters at the edges of the encoded lengths: U+0080, U+009F and U+07FF
  // in two bytes, U+FFFF in three and U+10FFFF in four.
  std::vector<std::string> texts = {"", "parse_expr", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
                                    "\xc2\x80\xc2\x9f\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf"};
  std::string every_byte;
  // Stops at 0x7f because a lone byte from 0x80 up is not UTF-8, and dump() throws on such text by
  // default.
  for (int c = 0; c < 0x80; ++c) {
    texts.push_back(std::string(1, static_cast<char>(c)));
    texts.push_back(std::string("a").append(1, static_cast<char>(c)).append("\xc3\xa9z"));
    every_byte += static_cast<char>(c);
  }
  // Doubled so that each escape also comes after earlier ones in a longer text.
  texts.push_back(every_byte + every_byte);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Starts with a character already in place, to show that the function appends and does not
    // overwrite. The quotes around the string are its work too, as dump() includes them.
    std::string written = "<";
    append_json_string(written, text);
    EXPECT_EQ(written, std::string("<").append(json(text).dump()));
  }
}

// One member of the top level and of "baseline" per line, one entry of a list of objects per line.
TEST(SummaryDocument, Layout) {
  // The third row names no columns, which leaves all ten empty and written as null.
  const std::vector<RoutineRecord> rows = {
      two_rows[0],
      two_rows[1],
      {.line = 9, .file = "parser", .ext = "", .routine = "parse_new", .complexity = 33}};
  // A better row is "better", and a new one has a baseline complexity too: null.
  const std::vector<RowComparison> changes = {
      {.change = Change::better, .baseline_complexity = 30},
      {.change = Change::same, .baseline_complexity = 200},
      {.change = Change::new_routine, .baseline_complexity = std::nullopt}};
  const std::vector<GoneRow> gone = {
      {.file = "a", .ext = "c", .routine = "g", .complexity = 11, .line = 4}};
  RunFacts facts = facts_of(rows);
  facts.language = SourceLanguage::c;
  facts.comparison =
      ComparisonFacts{.baseline_file = "b.json",
                      .baseline_threshold = 10,
                      .counts = {.new_routines = 1, .worse = 0, .same = 1, .better = 1, .gone = 1}};
  // The rows below the threshold are told to the writer as a run tells them.
  StringSink sink;
  Output out(sink, 0);
  SummaryWriter writer(out, Place{.role = "summary", .file = "S.JSON"});
  // Rows are told before finish() supplies the facts, yet the totals and the profile stand ahead
  // of them in the document, so the writer has to keep the rows until then.
  for (std::size_t i = 0; i < rows.size(); ++i) writer.record_row(rows[i], &changes[i]);
  // A row above the first source-file line has no file; its entry in "below" starts with null. The
  // others start with an index into "below_files", which lists a file once: parser is 0 for both
  // of its rows, and the next file is 1.
  const std::optional<SourceFileName> none;
  const std::optional<SourceFileName> parser = SourceFileName{.file = "parser", .ext = ""};
  const std::optional<SourceFileName> odd = SourceFileName{.file = "x\xff", .ext = "c"};
  const RowComparison fell{.change = Change::better, .baseline_complexity = 15};
  // Builds a table line: two blanks, the name padded to column 16, the number, then blanks up to
  // line_width. For "small" and 3, the name ends at offset 7 and the digit stands at offset 16. A
  // name over 14 characters would be cut.
  const auto text = [](std::string name, int complexity) {
    name.insert(0, "  ");
    name.resize(16, ' ');
    name += std::to_string(complexity);
    name.resize(line_width, ' ');
    return name;
  };
  const std::string lines[] = {text("early", 0), text("small", 3), text("shrunk", 9),
                               text("caf\xe9", -4)};
  writer.below(FoundRow(1, lines[0], 0, none, nullptr));
  writer.below(FoundRow(8, lines[1], 3, parser, nullptr));
  writer.below(FoundRow(10, lines[2], 9, parser, &fell));
  // The same row is told twice because it belongs in two lists: below() puts it in "below", and
  // fell_below() puts it in "better_rows" with its old complexity of 15. The better row still at
  // the threshold, before_any, appears only in "rows".
  writer.fell_below(FoundRow(10, lines[2], 9, parser, &fell));
  // Neither name is UTF-8, so each is written as Latin-1 text with its original bytes in hex
  // beside it: 78ff for the file and 636166e9 for the routine.
  writer.below(FoundRow(12, lines[3], -4, odd, nullptr));
  for (const GoneRow& row : gone) writer.gone(row);
  writer.finish(facts);
  // The text is complete in the sink only once the output has been flushed.
  out.flush();
  EXPECT_EQ(sink.text,
            R"({
  "version": 3,
  "tool": "vorndal-filter 9.8.7",
  "table": "T.TBL",
  "threshold": 10,
  "language": "C",
  "routines": 70000,
  "at_or_above": 3,
  "profile": [
    {"range":"1..5","low":1,"high":5,"count":1},
    {"range":"6..10","low":6,"high":10,"count":2},
    {"range":"11..15","low":11,"high":15,"count":3},
    {"range":"16..20","low":16,"high":20,"count":4},
    {"range":"21..25","low":21,"high":25,"count":5},
    {"range":"26..30","low":26,"high":30,"count":6},
    {"range":"31..35","low":31,"high":35,"count":7},
    {"range":"36..40","low":36,"high":40,"count":8},
    {"range":"41..45","low":41,"high":45,"count":9},
    {"range":"46..50","low":46,"high":50,"count":10},
    {"range":"51..100","low":51,"high":100,"count":11},
    {"range":"101..","low":101,"high":null,"count":40000}
  ],
  "rows": [
    {"line":2,"file":null,"ext":null,"routine":"before_any","complexity":12,"columns":[12,14,null,3,4,5,6,7,8,-9],"change":"better","baseline_complexity":30},
    {"line":7,"file":"parser","ext":"","routine":"parse_expr","complexity":200,"columns":[null,null,null,null,null,null,null,null,null,null],"change":"same","baseline_complexity":200},
    {"line":9,"file":"parser","ext":"","routine":"parse_new","complexity":33,"columns":[null,null,null,null,null,null,null,null,null,null],"change":"new","baseline_complexity":null}
  ],
  "below_files": [
    {"file":"parser","ext":""},
    {"file":"xÿ","file_bytes":"78ff","ext":"c"}
  ],
  "below": [
    [null,"early",0,1],
    [0,"small",3,8],
    [0,"shrunk",9,10],
    [1,"café",-4,12,"636166e9"]
  ],
  "baseline": {
    "file": "b.json",
    "threshold": 10,
    "new": 1,
    "worse": 0,
    "same": 1,
    "better": 1,
    "gone": 1,
    "gone_rows": [
      {"line":4,"file":"a","ext":"c","routine":"g","complexity":11}
    ],
    "better_rows": [
      {"line":10,"file":"parser","ext":"","routine":"shrunk","complexity":9,"baseline_complexity":15,"change":"better"}
    ]
  }
}
)");
  // The comparison itself stays set, so "baseline" is still written. With nothing to list, each
  // list must close on its own line as [].
  facts.comparison->counts = {};
  facts.at_or_above = 0;
  const std::string empty = summary_document(facts, {});
  EXPECT_TRUE(empty.ends_with(R"(
  "rows": [],
  "below_files": [],
  "below": [],
  "baseline": {
    "file": "b.json",
    "threshold": 10,
    "new": 0,
    "worse": 0,
    "same": 0,
    "better": 0,
    "gone": 0,
    "gone_rows": [],
    "better_rows": []
  }
}
)")) << empty;
}

}  // namespace
}  // namespace vorndal
