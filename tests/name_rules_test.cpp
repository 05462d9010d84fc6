// The dialogue's name rules, apart from any disk: which answers make a name, how a name is
// normalised, which names stand for devices or name their own place, and where along PATH a bare
// table name is looked for.

#include "dialogue/name_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorndal {
namespace {

// An answer and what every rule makes of it. A refused answer is checked for nothing else.
struct NameCase {
  const char* what;
  std::string answer;
  // When this is set, the loop expects BadName and goes on to the next case, so the members below
  // keep their defaults and are not read.
  bool refused = false;
  // The answer without its spaces, in the letter case that was typed: " t .t bl " gives "t.tbl".
  std::string spelled = "";
  // The spelling with 'a'..'z' folded to capitals and every other byte kept: "t.tbl" gives
  // "T.TBL".
  std::string normalised = "";
  bool console = false;    // reads the table from standard input
  bool device = false;     // one of the seven reserved names
  bool own_place = false;  // opened as it stands, without a search
  // Left empty, it has no element to search, so the candidates must be empty too. Accepted cases
  // that leave it out thus check that an empty PATH offers nothing.
  std::string path_variable = "";
  std::vector<std::string> candidates = {};  // along `path_variable`
};

// The longest answer that is accepted, 60 + 4. It stands above name_cases because strings at
// namespace scope are built in the order of their definitions, and the table copies it while being
// built.
const std::string longest = std::string(60, 'L') + ".tbl";  // 64 characters
// 58 + 1 for the slash + 5 for "T.TBL" makes 64; with one more 'd' the name has 65 and the search
// passes it over. The parentheses matter: with braces the string would hold two characters, code
// 58 and 'd'.
const std::string directory_58(58, 'd');  // "<directory_58>/T.TBL" is 64 characters

// Members left out keep the defaults of NameCase, and for an accepted answer those are checked as
// well: a case without .device demands that the name is no device. The initialisers must follow
// the order in which the members are declared. The limit of 64 applies to the raw answer, which is
// why 64 characters and one space are refused although the space would be dropped.
const NameCase name_cases[] = {
    // length, counted before the spaces go
    {.what = "64 characters",
     .answer = longest,
     .spelled = longest,
     .normalised = std::string(60, 'L') + ".TBL"},
    {.what = "65 characters", .answer = longest + "x", .refused = true},
    {.what = "64 characters and a space", .answer = longest + " ", .refused = true},
    // spaces and letter case
    {.what = "spaces removed wherever they stand",
     .answer = " t .t bl ",
     .spelled = "t.tbl",
     .normalised = "T.TBL"},
    {.what = "letters folded at both ends of the alphabet, their neighbours kept",
     .answer = "az@`{~AZ\xe4",
     .spelled = "az@`{~AZ\xe4",
     .normalised = "AZ@`{~AZ\xe4"},
    {.what = "empty", .answer = "", .spelled = "", .normalised = ""},
    {.what = "spaces only", .answer = "   ", .spelled = "", .normalised = ""},
    // characters no name may hold
    {.what = "tab", .answer = "T\t.TBL", .refused = true},
    {.what = "code 1", .answer = "\x01T.TBL", .refused = true},
    {.what = "code 31", .answer = "T.TBL\x1f", .refused = true},
    {.what = "code 127", .answer = "T.TBL\x7f", .refused = true},
    {.what = "quote", .answer = "T\".TBL", .refused = true},
    {.what = "plus", .answer = "T+.TBL", .refused = true},
    {.what = "comma", .answer = "T,.TBL", .refused = true},
    {.what = "semicolon", .answer = "T;.TBL", .refused = true},
    {.what = "less than", .answer = "T<.TBL", .refused = true},
    {.what = "equals", .answer = "T=.TBL", .refused = true},
    {.what = "greater than", .answer = "T>.TBL", .refused = true},
    {.what = "opening bracket", .answer = "T[.TBL", .refused = true},
    {.what = "closing bracket", .answer = "T].TBL", .refused = true},
    {.what = "bar", .answer = "T|.TBL", .refused = true},
    {.what = "every other printable character passes",
     .answer = "!#$%&'()*-.?@^_`{}~09",
     .spelled = "!#$%&'()*-.?@^_`{}~09",
     .normalised = "!#$%&'()*-.?@^_`{}~09"},
    // reserved names, recognised in their normalised form only
    {.what = "sti:",
     .answer = "sti:",
     .spelled = "sti:",
     .normalised = "STI:",
     .console = true,
     .device = true,
     .own_place = true},
    {.what = "con: typed with spaces",
     .answer = " c on: ",
     .spelled = "con:",
     .normalised = "CON:",
     .console = true,
     .device = true,
     .own_place = true},
    {.what = "KBD:",
     .answer = "KBD:",
     .spelled = "KBD:",
     .normalised = "KBD:",
     .console = true,
     .device = true,
     .own_place = true},
    {.what = "aux:",
     .answer = "aux:",
     .spelled = "aux:",
     .normalised = "AUX:",
     .device = true,
     .own_place = true},
    {.what = "Lst:",
     .answer = "Lst:",
     .spelled = "Lst:",
     .normalised = "LST:",
     .device = true,
     .own_place = true},
    {.what = "sto:",
     .answer = "sto:",
     .spelled = "sto:",
     .normalised = "STO:",
     .device = true,
     .own_place = true},
    {.what = "ERR:",
     .answer = "ERR:",
     .spelled = "ERR:",
     .normalised = "ERR:",
     .device = true,
     .own_place = true},
    {.what = "a reserved name without its colon",
     .answer = "CON",
     .spelled = "CON",
     .normalised = "CON"},
    {.what = "a reserved name with more behind it",
     .answer = "CON:X",
     .spelled = "CON:X",
     .normalised = "CON:X",
     .own_place = true},
    // names that name their place
    {.what = "a slash",
     .answer = "lib/t.tbl",
     .spelled = "lib/t.tbl",
     .normalised = "LIB/T.TBL",
     .own_place = true},
    {.what = "a backslash",
     .answer = "lib\\t.tbl",
     .spelled = "lib\\t.tbl",
     .normalised = "LIB\\T.TBL",
     .own_place = true},
    {.what = "a colon",
     .answer = "B:T.TBL",
     .spelled = "B:T.TBL",
     .normalised = "B:T.TBL",
     .own_place = true},
    // the PATH search
    {.what = "PATH in order, ';' between",
     .answer = "T.TBL",
     .spelled = "T.TBL",
     .normalised = "T.TBL",
     .path_variable = "nowhere;lib",
     .candidates = {"nowhere/T.TBL", "lib/T.TBL"}},
    {.what = "PATH with ':' between, an element ending in '/'",
     .answer = "T.TBL",
     .spelled = "T.TBL",
     .normalised = "T.TBL",
     .path_variable = "nowhere:lib/",
     .candidates = {"nowhere/T.TBL", "lib/T.TBL"}},
    {.what = "PATH element ending in '\\'",
     .answer = "T.TBL",
     .spelled = "T.TBL",
     .normalised = "T.TBL",
     .path_variable = "lib\\",
     .candidates = {"lib\\T.TBL"}},
    {.what = "PATH empty elements skipped",
     .answer = "T.TBL",
     .spelled = "T.TBL",
     .normalised = "T.TBL",
     .path_variable = ";:a;;:",
     .candidates = {"a/T.TBL"}},
    {.what = "PATH joined name of 64",
     .answer = "T.TBL",
     .spelled = "T.TBL",
     .normalised = "T.TBL",
     .path_variable = directory_58,
     .candidates = {directory_58 + "/T.TBL"}},
    {.what = "PATH joined name of 65 passed over, the search going on",
     .answer = "T.TBL",
     .spelled = "T.TBL",
     .normalised = "T.TBL",
     .path_variable = directory_58 + "d;b",
     .candidates = {"b/T.TBL"}},
    {.what = "PATH joined with the typed spelling",
     .answer = "t.Tbl",
     .spelled = "t.Tbl",
     .normalised = "T.TBL",
     .path_variable = "lib",
     .candidates = {"lib/t.Tbl"}},
};

// Each accepted answer goes through every rule, so a case about spaces also checks that its name
// is no device, and a case about PATH that its name is not opened as it stands. normalise_name has
// to come first, as the other rules work on the two forms it returns.
TEST(NameRules, WhatEachRuleMakesOfAnAnswer) {
  for (const NameCase& c : name_cases) {
    SCOPED_TRACE(c.what);
    if (c.refused) {
      EXPECT_THROW(normalise_name(c.answer), BadName);
      continue;
    }
    const FileName name = normalise_name(c.answer);
    EXPECT_EQ(name.spelled, c.spelled);
    EXPECT_EQ(name.normalised, c.normalised);
    // Ties the two forms together: folding the spelling must give the normalised name, and the two
    // must count as equal when case is ignored.
    EXPECT_EQ(upper_case(name.spelled), c.normalised);
    EXPECT_TRUE(equal_ignoring_case(name.spelled, name.normalised));
    // The console names are some of the device names: in the table "CON:" is both, while "AUX:" is
    // a device only.
    EXPECT_EQ(is_console_name(name.normalised), c.console);
    EXPECT_EQ(is_device_name(name.normalised), c.device);
    // One colon, slash or backslash is enough, so "CON:X" is no device and still names its place.
    EXPECT_EQ(names_its_place(name.spelled), c.own_place);
    // The join uses the spelling, not the normalised name: "t.Tbl" with PATH "lib" gives
    // "lib/t.Tbl". A slash goes between them unless the element already ends in a slash or
    // backslash.
    EXPECT_EQ(path_candidates(name.spelled, c.path_variable), c.candidates);
  }
}

// Letter case is ignored for 'a'..'z' alone: the characters 32 codes away from the others differ.
TEST(NameRules, EqualIgnoringCase) {
  // In ASCII '@' is 64 and '`' is 96, '[' is 91 and '{' is 123: a fold that just cleared the bit
  // worth 32 would make such pairs equal. The names of unequal length are tried in both orders, so
  // that a comparison which stops at the end of either one is caught.
  const struct {
    std::string a;
    std::string b;
    bool equal;
  } cases[] = {
      {.a = "az.tbl", .b = "AZ.TBL", .equal = true}, {.a = "", .b = "", .equal = true},
      {.a = "@", .b = "`", .equal = false},          {.a = "[", .b = "{", .equal = false},
      {.a = "^", .b = "~", .equal = false},          {.a = "\xc4", .b = "\xe4", .equal = false},
      {.a = "T.TBL", .b = "T.TBLX", .equal = false}, {.a = "T.TBLX", .b = "T.TBL", .equal = false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equal_ignoring_case(c.a, c.b), c.equal) << '"' << c.a << "\" \"" << c.b << '"';
  }
}

}  // namespace
}  // namespace vorndal
