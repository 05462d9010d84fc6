// Number syntax of the threshold answer and the complexity field, and the two ways numbers are
// written into the report.

#include "text/integer_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_stream.h"
#include "text/failure.h"
#include "text/output.h"

namespace vorndal {
namespace {

// Read by two tests: `to_integer` must give the value, and `to_whole_integer` must give the same
// value or refuse the text, so a case added here has to hold for both. Reading stops at the first
// character that cannot continue the number, hence 20 for `20abc`. In `16#F#E1` the exponent
// scales by the base, not by ten: 15 * 16 = 240. The values reach both ends of the range, -32768
// and 32767.
const struct {
  std::string text;
  Integer value;
} number_cases[] = {
    {.text = "20", .value = 20},
    {.text = "  20", .value = 20},
    {.text = "\t20", .value = 20},
    {.text = "20abc", .value = 20},
    {.text = "20 abc", .value = 20},
    {.text = "1 2", .value = 1},
    {.text = "+5", .value = 5},
    {.text = "-3", .value = -3},
    {.text = "-0", .value = 0},
    {.text = "007", .value = 7},
    {.text = std::string(90, '0') + "20", .value = 20},
    {.text = "1_0", .value = 10},
    {.text = "16#1F#", .value = 31},
    {.text = "16#1f#", .value = 31},
    {.text = "16:1F:", .value = 31},
    {.text = "2:1:", .value = 1},
    {.text = "016#FF#", .value = 255},
    {.text = "1_6#FF#", .value = 255},
    {.text = "16#1E#", .value = 30},
    {.text = "16#F#E1", .value = 240},
    {.text = "2#101#", .value = 5},
    {.text = "2#1_01#", .value = 5},
    {.text = "2E1", .value = 20},
    {.text = "2e1", .value = 20},
    {.text = "2e+1", .value = 20},
    {.text = "3E4", .value = 30000},
    {.text = "0E999", .value = 0},
    {.text = "0E99999999999999999999", .value = 0},
    {.text = "32767", .value = 32767},
    {.text = "-32768", .value = -32768},
    {.text = "16#7FFF#", .value = 32767},
    {.text = "-16#8000#", .value = -32768},
    {.text = std::string(1000, '0') + "1", .value = 1},
    {.text = "10#20#x", .value = 20},
    // the three-character complexity field
    {.text = "  5", .value = 5},
    {.text = " 12", .value = 12},
    {.text = "123", .value = 123},
    {.text = " 05", .value = 5},
    {.text = "000", .value = 0},
    {.text = " -5", .value = -5},
    {.text = "-12", .value = -12},
    {.text = "+12", .value = 12},
    {.text = "1 5", .value = 1},
    {.text = "1x5", .value = 1},
    {.text = "1a5", .value = 1},
    {.text = "1_5", .value = 15},
    {.text = "2E2", .value = 200},
    {.text = "0E9", .value = 0},
};

// `nothing` is set only for text that is empty or all blanks and tabs; a form feed is not skipped
// like these, so `\f20` is a bad number. Once a `#` or `:` follows the digits, they are a base and
// the closing mark is required: `12:30` fails and does not read as 12. Likewise an `E` without a
// usable exponent fails and does not end the number, unlike the `x` in `1x5`. Values just past the
// range, 32768 and -32769, stand beside the limits accepted above.
const struct {
  std::string text;
  bool nothing = false;  // NothingToRead rather than BadNumber
} failing_cases[] = {
    {.text = "", .nothing = true},
    {.text = "   ", .nothing = true},
    {.text = "\t", .nothing = true},
    {.text = " \t ", .nothing = true},
    {.text = "\f20"},
    {.text = "1__000"},
    {.text = "1_"},
    {.text = "_1"},
    {.text = "2#102#"},
    {.text = "17#1#"},
    {.text = "1#0#"},
    {.text = "0#0#"},
    {.text = "16#FG#"},
    {.text = "16#1F"},
    {.text = "16#1F:"},
    {.text = "12:30"},
    {.text = ":"},
    {.text = "16##"},
    {.text = "2E-1"},
    {.text = "2E"},
    {.text = "20e"},
    {.text = "2E+"},
    {.text = "2Ex"},
    {.text = "2E_1"},
    {.text = "1E5"},
    {.text = "33E3"},
    {.text = "32767E1"},
    {.text = "32768"},
    {.text = "-32769"},
    {.text = "65536"},
    {.text = std::string(100, '9')},
    {.text = "16#8000#"},
    {.text = "1E99999999999"},
    {.text = "99999999999999999999#1#"},
    {.text = "abc"},
    {.text = "+"},
    {.text = "-"},
    {.text = "- 5"},
    {.text = "+-5"},
    {.text = "x 5"},
    {.text = " a5"},
    {.text = "1#5"},
    {.text = "#15"},
    {.text = "_15"},
    {.text = "E15"},
    {.text = "--5"},
};

TEST(ToInteger, ReadsNumbers) {
  for (const auto& c : number_cases) {
    EXPECT_EQ(to_integer(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(ToInteger, RefusesWhatIsNoNumber) {
  for (const auto& c : failing_cases) {
    if (c.nothing) {
      EXPECT_THROW(to_integer(c.text), NothingToRead) << '"' << c.text << '"';
    } else {
      EXPECT_THROW(to_integer(c.text), BadNumber) << '"' << c.text << '"';
    }
  }
}

// A value given whole, such as an option's: the number must be all of it, blanks before it aside.
TEST(ToWholeInteger, TakesOnlyTextThatIsOneNumber) {
  // `value` counts only when neither `bad` nor `nothing` is set, and `out_of_range` only together
  // with `bad`. Form is judged before size: `1E5` is a number too large, but `1E5x` is no number
  // at all, so its `out_of_range` stays false. Blanks are passed over in front but refused behind,
  // as in `15 `.
  const struct {
    std::string text;
    Integer value = 0;
    bool bad = false;           // BadNumber: not wholly a number
    bool out_of_range = false;  // BadNumber: wholly a number, but too large or small
    bool nothing = false;       // NothingToRead
  } cases[] = {
      {.text = "15", .value = 15},
      {.text = "  15", .value = 15},
      {.text = "\t-3", .value = -3},
      {.text = "16#1F#", .value = 31},
      {.text = "2E1", .value = 20},
      {.text = "1_0", .value = 10},
      {.text = "16#F#E1", .value = 240},
      {.text = "15x", .bad = true},
      {.text = "1.5", .bad = true},
      {.text = "0x10", .bad = true},
      {.text = "15 ", .bad = true},
      {.text = "1 5", .bad = true},
      {.text = "16#1F#x", .bad = true},
      {.text = "2E1x", .bad = true},
      {.text = "1E5x", .bad = true},
      {.text = "abc", .bad = true},
      {.text = "1E5", .bad = true, .out_of_range = true},
      {.text = "-40000", .bad = true, .out_of_range = true},
      {.text = "", .nothing = true},
      {.text = " \t", .nothing = true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE('"' + c.text + '"');
    if (c.nothing) {
      EXPECT_THROW(to_whole_integer(c.text), NothingToRead);
    } else if (c.bad) {
      // Caught by hand, since the exception's `out_of_range` has to be looked at too; the failure
      // after the call is reached only when nothing was thrown.
      try {
        to_whole_integer(c.text);
        ADD_FAILURE() << "read as a number";
      } catch (const BadNumber& bad) {
        EXPECT_EQ(bad.out_of_range(), c.out_of_range);
      }
    } else {
      EXPECT_EQ(to_whole_integer(c.text), c.value);
    }
  }
  // Wherever the front of a text reads as a number, the whole text is that number or none.
  for (const auto& c : number_cases) {
    SCOPED_TRACE('"' + c.text + '"');
    // Either outcome is accepted, but not a wrong value: `  20` gives 20, while `20abc` throws.
    // The values in this table all fit, so a refusal must be for the form and never for the range.
    try {
      EXPECT_EQ(to_whole_integer(c.text), c.value);
    } catch (const BadNumber& bad) {
      EXPECT_FALSE(bad.out_of_range());
    }
  }
}

// The view ends before the `#`. A reader that went past its end would take 12 as a base, find no
// closing mark and throw, as for `16#1F` above.
TEST(ToInteger, LooksOnlyWithinTheGivenText) {
  const std::string row = "12#3";
  EXPECT_EQ(to_integer(std::string_view(row).substr(0, 2)), 12);
}

// There is no explicit flush: the inner block ends the life of `out` before the text is read, and
// the tests count on its buffered characters having reached the sink by then.
std::string written(Integer value, int width) {
  StringSink sink;
  {
    Output out(sink, 16);
    write_integer(out, value, width);
  }
  return sink.text;
}

// The width is a minimum and includes the sign: -5 in 4 gets two blanks, while 32767 in 4 is
// written with all five digits and so takes more room than asked.
TEST(WriteInteger, RightJustifiesAndNeverCuts) {
  EXPECT_EQ(written(0, 8), "       0");
  EXPECT_EQ(written(123, 8), "     123");
  EXPECT_EQ(written(7, 4), "   7");
  EXPECT_EQ(written(12, 4), "  12");
  EXPECT_EQ(written(1234, 4), "1234");
  EXPECT_EQ(written(32767, 4), "32767");
  EXPECT_EQ(written(-5, 4), "  -5");
  EXPECT_EQ(written(-32768, 4), "-32768");
}

// The first character is kept for the sign, a space when there is no minus, so 20 and -5 take 3
// and 2 characters.
TEST(IntegerImage, LeadsWithASpaceOrSign) {
  EXPECT_EQ(integer_image(0), " 0");
  EXPECT_EQ(integer_image(20), " 20");
  EXPECT_EQ(integer_image(32767), " 32767");
  EXPECT_EQ(integer_image(-5), "-5");
  EXPECT_EQ(integer_image(-32768), "-32768");
}

}  // namespace
}  // namespace vorndal
