// Names quoted for a terminal: what a terminal would obey (control characters, bidi controls, and
// in a name that is not UTF-8 every byte from 0x80 up) never reaches it raw, in the quoting a shell
// reads back; every other name stays as it is. Then through the tool: hostile names in -w lines
// and diagnostics.

#include "text/terminal_quoting.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/tables.h"
#include "tool_runner.h"

namespace vorndal::testing {
namespace {

TEST(TerminalQuoting, NamesAsTheTerminalIsShownThem) {
  const struct {
    const char* what;
    std::string name;
    std::string
        quoted;  // terminal_quoted; terminal_bare is the same for a name quoted, else the name
  } cases[] = {
      {.what = "plain", .name = "out.rpt", .quoted = "'out.rpt'"},
      {.what = "empty", .name = "", .quoted = "''"},
      {.what = "a single quote alone stays", .name = "it's", .quoted = "'it's'"},
      {.what = "UTF-8 letters stay", .name = "café ∑.tbl", .quoted = "'café ∑.tbl'"},
      {.what = "ESC inside", .name = "a\033b", .quoted = "'a'$'\\033''b'"},
      {.what = "clear the screen, set the title",
       .name = "\033[2J\033]0;x\a",
       .quoted = "$'\\033''[2J'$'\\033'']0;x'$'\\a'"},
      {.what = "CR at the end", .name = "lf.tbl\r", .quoted = "'lf.tbl'$'\\r'"},
      {.what = "NUL", .name = std::string("n\0l", 3), .quoted = "'n'$'\\000''l'"},
      {.what = "backspaces in a run", .name = "ab\b\b", .quoted = "'ab'$'\\b\\b'"},
      {.what = "tab, LF, DEL", .name = "\t\n\x7f", .quoted = "$'\\t\\n\\177'"},
      {.what = "a quote beside a control", .name = "it's\033", .quoted = "'it'\\''s'$'\\033'"},
      {.what = "C1 in UTF-8, U+009B",
       .name = "x\xc2\x9b"
               "2J",
       .quoted = "'x'$'\\302\\233''2J'"},
      {.what = "U+202E", .name = "r\u202ecba", .quoted = "'r'$'\\342\\200\\256''cba'"},
      {.what = "U+2066 and U+2069",
       .name = "\u2066a\u2069",
       .quoted = "$'\\342\\201\\246''a'$'\\342\\201\\251'"},
      {.what = "U+2028 is no control here", .name = "a\u2028", .quoted = "'a\u2028'"},
      {.what = "byte 0xFF", .name = "ff\xff", .quoted = "'ff'$'\\377'"},
      {.what = "not UTF-8: every byte from 0x80 up",
       .name = "\xe9t\xc3\xa9\x9b",
       .quoted = "$'\\351''t'$'\\303\\251\\233'"},
      {.what = "an overlong form is not UTF-8", .name = "\xc0\x80", .quoted = "$'\\300\\200'"},
      {.what = "a cut sequence is not UTF-8", .name = "a\xe2\x80", .quoted = "'a'$'\\342\\200'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool quoted = c.quoted != "'" + c.name + "'";
    EXPECT_EQ(needs_terminal_quoting(c.name), quoted);
    EXPECT_EQ(terminal_quoted(c.name), c.quoted);
    EXPECT_EQ(terminal_bare(c.name), quoted ? c.quoted : c.name);
    if (!quoted) continue;
    for (const char byte : c.quoted) {
      EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << "a raw byte " << int(byte);
    }
    // A shell reads the quoted name back as the name (bash ends a word at an escaped NUL).
    if (c.name.find('\0') != std::string::npos) continue;
    const ScratchDir dir;
    dir.put("read_back.sh", "printf %s " + c.quoted + "\n");
    FILE* shell = ::popen(("/bin/bash " + (dir.path() / "read_back.sh").string()).c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string back;
    char bytes[256];
    for (std::size_t got; (got = std::fread(bytes, 1, sizeof bytes, shell)) > 0;) {
      back.append(bytes, got);
    }
    EXPECT_EQ(WEXITSTATUS(::pclose(shell)), 0);
    EXPECT_EQ(back, c.name);
  }
}

// Every byte the tool writes to standard error is printable ASCII or a line end.
bool only_printable(const std::string& text) {
  for (const char byte : text) {
    if (byte != '\n' && !(byte >= 0x20 && byte < 0x7f)) return false;
  }
  return true;
}

// Hostile names as routines, as the source file and as the table in -w lines, and as the table,
// the threshold and a complexity field in diagnostics: none reaches standard error raw.
TEST(TerminalQuoting, HostileNamesInWarningsAndDiagnostics) {
  const struct {
    const char* what;
    std::string name;    // a routine's name and (but NUL) the table's
    std::string quoted;  // as -w lines and diagnostics show it bare
  } cases[] = {
      {.what = "ESC", .name = "\033[2J\033]0;x\a", .quoted = "$'\\033''[2J'$'\\033'']0;x'$'\\a'"},
      {.what = "BEL", .name = "a\ab", .quoted = "'a'$'\\a''b'"},
      {.what = "CR", .name = "lf\r", .quoted = "'lf'$'\\r'"},
      {.what = "NUL", .name = std::string("n\0l", 3), .quoted = "'n'$'\\000''l'"},
      {.what = "U+202E", .name = "r\u202ecba", .quoted = "'r'$'\\342\\200\\256''cba'"},
      {.what = "byte 0xFF", .name = "ff\xff", .quoted = "'ff'$'\\377'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const bool file_name = c.name.find('\0') == std::string::npos;
    const std::string table_name = file_name ? c.name : "T.TBL";
    const std::string shown = file_name ? c.quoted : "T.TBL";
    // A CR ends a table line: the routine that holds one stands as the source file's name.
    const bool row_name = c.name.find('\r') == std::string::npos;
    dir.put(table_name,
            heading() + source("p\033q") + (row_name ? row(c.name, " 30") : "") +
                "  TOTALS        213  251     172  251    273     33     44     350\r\n" +
                "after\r\n");
    const RunResult warned =
        run_tool(dir, {.arguments = {"-w", "-t", "10", "-o", "R.RPT", table_name}});
    EXPECT_EQ(warned.status, 0);
    EXPECT_TRUE(only_printable(warned.errors)) << warned.errors;
    std::string expected;
    if (row_name) {
      expected = shown + ":3: warning: " + c.quoted +
                 " ('p'$'\\033''q.c') has complexity 30, threshold 10\n";
    }
    expected += "vorndal-filter: " + shown + ":" + (row_name ? "5" : "4") +
                ": warning: text after the TOTALS line is not read\n";
    EXPECT_EQ(warned.errors, expected);

    const RunResult refused = run_tool(dir, {.arguments = {"-o", "R.RPT", table_name + "x"}});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(only_printable(refused.errors)) << refused.errors;
    const std::string missing = terminal_quoted(table_name + "x");
    EXPECT_EQ(refused.errors,
              "vorndal-filter: cannot open table " + missing + ": No such file or directory\n");

    if (!file_name) continue;
    const RunResult bad_value = run_tool(dir, {.arguments = {"-t", c.name, table_name}});
    EXPECT_EQ(bad_value.status, 2);
    EXPECT_TRUE(only_printable(bad_value.errors)) << bad_value.errors;
    EXPECT_EQ(bad_value.errors.rfind("vorndal-filter: threshold " + c.quoted + " is ", 0), 0u)
        << bad_value.errors;
  }
}

}  // namespace
}  // namespace vorndal::testing
