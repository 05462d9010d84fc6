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

const struct {
  std::string text;
  Integer value;
} number_cases[] = {
    {"20", 20},
    {"  20", 20},
    {"\t20", 20},
    {"20abc", 20},
    {"20 abc", 20},
    {"1 2", 1},
    {"+5", 5},
    {"-3", -3},
    {"-0", 0},
    {"007", 7},
    {std::string(90, '0') + "20", 20},
    {"1_0", 10},
    {"16#1F#", 31},
    {"16#1f#", 31},
    {"16:1F:", 31},
    {"016#FF#", 255},
    {"1_6#FF#", 255},
    {"16#1E#", 30},
    {"16#F#E1", 240},
    {"2#101#", 5},
    {"2#1_01#", 5},
    {"2E1", 20},
    {"2e1", 20},
    {"2e+1", 20},
    {"3E4", 30000},
    {"0E999", 0},
    {"0E99999999999999999999", 0},
    {"32767", 32767},
    {"-32768", -32768},
    {"16#7FFF#", 32767},
    {"-16#8000#", -32768},
    {std::string(1000, '0') + "1", 1},
    {"10#20#x", 20},
    // the three-character complexity field
    {"  5", 5},
    {" 12", 12},
    {"123", 123},
    {" 05", 5},
    {"000", 0},
    {" -5", -5},
    {"-12", -12},
    {"+12", 12},
    {"1 5", 1},
    {"1x5", 1},
    {"1a5", 1},
    {"1_5", 15},
    {"2E2", 200},
    {"0E9", 0},
};

const struct {
  std::string text;
  bool nothing;  // NothingToRead rather than BadNumber
} failing_cases[] = {
    {"", true},
    {"   ", true},
    {"\t", true},
    {" \t ", true},
    {"\f20", false},
    {"1__000", false},
    {"1_", false},
    {"_1", false},
    {"2#102#", false},
    {"17#1#", false},
    {"1#0#", false},
    {"0#0#", false},
    {"16#FG#", false},
    {"16#1F", false},
    {"16#1F:", false},
    {"12:30", false},
    {"16##", false},
    {"2E-1", false},
    {"2E", false},
    {"20e", false},
    {"2E+", false},
    {"2Ex", false},
    {"2E_1", false},
    {"1E5", false},
    {"33E3", false},
    {"32768", false},
    {"-32769", false},
    {"65536", false},
    {std::string(100, '9'), false},
    {"16#8000#", false},
    {"1E99999999999", false},
    {"99999999999999999999#1#", false},
    {"abc", false},
    {"+", false},
    {"-", false},
    {"- 5", false},
    {"+-5", false},
    {"x 5", false},
    {" a5", false},
    {"1#5", false},
    {"#15", false},
    {"_15", false},
    {"E15", false},
    {"--5", false},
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

TEST(ToInteger, LooksOnlyWithinTheGivenText) {
  const std::string row = "12#3";
  EXPECT_EQ(to_integer(std::string_view(row).substr(0, 2)), 12);
}

std::string written(Integer value, int width) {
  StringSink sink;
  {
    Output out(sink, 16);
    write_integer(out, value, width);
  }
  return sink.text;
}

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

TEST(IntegerImage, LeadsWithASpaceOrSign) {
  EXPECT_EQ(integer_image(0), " 0");
  EXPECT_EQ(integer_image(20), " 20");
  EXPECT_EQ(integer_image(32767), " 32767");
  EXPECT_EQ(integer_image(-5), "-5");
  EXPECT_EQ(integer_image(-32768), "-32768");
}

}  // namespace
}  // namespace vorndal
