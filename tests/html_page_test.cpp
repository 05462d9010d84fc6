// The HTML page, written by its findings sink from what it is told: names shown as text whatever
// they hold, control characters as escapes, nothing fetched from elsewhere, the head's figures,
// and a row told without its comparison refused.

#include "report/html_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filter/profile.h"
#include "html_page_samples.h"
#include "page_text_reading.h"
#include "support/memory_stream.h"
#include "text/output.h"

namespace vorndal {
namespace {

TEST(HtmlPage, NamesThatLookLikeMarkupShowAsTheirCharacters) {
  const std::string page = page_text(escaping_page());
  struct Case {
    std::string_view name;
    std::string_view shown;
    bool name_absent = true;  // the name's bytes stand nowhere in the page
  };
  const Case cases[] = {
      {.name = "a&b<c>.tbl", .shown = "a&amp;b&lt;c&gt;.tbl"},
      {.name = "<b>bold</b>", .shown = "&lt;b&gt;bold&lt;/b&gt;"},
      // The page's own script ends so; the name does not (one end, below).
      {.name = "</script>", .shown = "&lt;/script&gt;", .name_absent = false},
      {.name = "<img src=x>", .shown = "&lt;img src=x&gt;.c"},
      {.name = "\"it's\"", .shown = "&quot;it&#39;s&quot;"},
      // Its bytes are also the start of the table's escaped name.
      {.name = "a&amp;b", .shown = "a&amp;amp;b", .name_absent = false},
      {.name = "base<1>.json", .shown = "base&lt;1&gt;.json"},
      {.name = "<i>gone</i>", .shown = "&lt;i&gt;gone&lt;/i&gt;"},
  };
  for (const Case& name : cases) {
    SCOPED_TRACE(name.name);
    EXPECT_NE(page.find(name.shown), std::string::npos);
    if (name.name_absent) {
      EXPECT_EQ(page.find(name.name), std::string::npos);
    }
  }
  // The page's own markup is all there is: one script, and no element a name would have made.
  EXPECT_EQ(pieces(page, "<script", ">").size(), 1u);
  EXPECT_EQ(pieces(page, "</script", ">").size(), 1u);
  for (const std::string_view element : {"<b>", "<i>", "<img", "<b ", "<i "}) {
    EXPECT_EQ(page.find(element), std::string::npos) << element;
  }
  // The table's name in the title and the head, the baseline's in the head.
  EXPECT_NE(page.find("<title>Complexity of a&amp;b&lt;c&gt;.tbl at threshold 10</title>"),
            std::string::npos);
  EXPECT_EQ(text_of(page, "table-name"), "a&amp;b&lt;c&gt;.tbl");
  EXPECT_EQ(text_of(page, "baseline"), "base&lt;1&gt;.json");
}

TEST(HtmlPage, NamesThatAreNotUtf8AreReadAsLatin1) {
  struct Case {
    std::string_view what;
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {.what = "Latin-1", .name = "m\xFCller", .shown = "m\xC3\xBCller"},
      {.what = "UTF-8 as it is",
       .name = "gr\xC3\xB6\xC3\x9F"
               "e",
       .shown = "gr\xC3\xB6\xC3\x9F"
                "e"},
      {.what = "UTF-8 and a stray byte: all Latin-1",
       .name = "\xC3\xB6\xFC",
       .shown = "\xC3\x83\xC2\xB6\xC3\xBC"},
      {.what = "overlong form", .name = "\xC0\xBC", .shown = "\xC3\x80\xC2\xBC"},
      {.what = "surrogate", .name = "\xED\xA0\xBF", .shown = "\xC3\xAD\xC2\xA0\xC2\xBF"},
      {.what = "cut sequence", .name = "x\xE2\xA2", .shown = "x\xC3\xA2\xC2\xA2"},
      {.what = "Latin-1 and markup", .name = "caf\xE9<&>", .shown = "caf\xC3\xA9&lt;&amp;&gt;"},
      {.what = "an apostrophe alone", .name = "it's", .shown = "it&#39;s"},
  };
  for (const Case& name : cases) {
    SCOPED_TRACE(name.what);
    SamplePage sample = routines_page({12});
    sample.table_name = name.name;
    sample.routines[0].routine = name.name;
    sample.files[0].file = name.name;
    const std::string page = page_text(sample);
    EXPECT_EQ(text_of(page, "table-name"), name.shown);
    EXPECT_EQ(column_of(page, "routine-table", 1), std::vector<std::string>{name.shown});
    EXPECT_EQ(column_of(page, "file-table", 0), std::vector<std::string>{name.shown + ".c"});
  }
}

TEST(HtmlPage, LoadsNothingFromElsewhere) {
  for (const SamplePage& sample : {example_page(), escaping_page(), large_page(6000)}) {
    const std::string page = page_text(sample);
    SCOPED_TRACE(sample.table_name);
    // Names are escaped, so every '<' outside the script opens markup; look at each tag's
    // attributes.
    const std::string_view markup = std::string_view(page).substr(0, page.find("<script>"));
    for (const std::string_view tag : pieces(markup, "<", ">")) {
      for (const std::string_view attribute :
           {" src=", " href=", " srcset=", " action=", " poster=", " data=", ":href="}) {
        const std::size_t at = tag.find(attribute);
        if (at == std::string_view::npos) continue;
        EXPECT_TRUE(attribute == " href=" && tag.substr(at + attribute.size(), 2) == "\"#") << tag;
      }
      for (const std::string_view element :
           {"<link", "<img", "<iframe", "<object", "<embed", "<image", "<use", "<source"}) {
        EXPECT_FALSE(tag.starts_with(element)) << tag;
      }
    }
    const std::string_view style = piece(page, "<style>", "</style>");
    EXPECT_FALSE(style.empty());
    EXPECT_EQ(style.find("url("), std::string_view::npos);
    EXPECT_EQ(style.find("@import"), std::string_view::npos);
    // The SVG's namespace is the one address the page holds.
    EXPECT_EQ(pieces(page, "://", "/").size(), 1u);
    EXPECT_NE(page.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_EQ(piece(page, "<script>", "</script>").find("fetch"), std::string_view::npos);
  }
}

// The values of every attribute `attribute` ("id", "href") in `page`.
std::vector<std::string_view> values_of(std::string_view page, std::string_view attribute) {
  const std::string open = std::string(" ").append(attribute).append("=\"");
  std::vector<std::string_view> values;
  for (std::size_t at = page.find(open); at != std::string_view::npos; at = page.find(open, at)) {
    at += open.size();
    values.push_back(page.substr(at, page.find('"', at) - at));
  }
  return values;
}

// An id names one element, so that each link of the page's navigation leads to its own section.
TEST(HtmlPage, IdsAreUniqueAndEachLinkLeadsToItsSection) {
  for (const SamplePage& sample : {example_page(), escaping_page()}) {
    const std::string page = page_text(sample);
    SCOPED_TRACE(sample.table_name);
    std::vector<std::string_view> ids = values_of(page, "id");
    std::sort(ids.begin(), ids.end());
    const auto twice = std::adjacent_find(ids.begin(), ids.end());
    EXPECT_TRUE(twice == ids.end()) << "the id " << *twice << " given twice";
    const std::vector<std::string_view> links = values_of(page, "href");
    EXPECT_FALSE(links.empty());
    for (const std::string_view link : links) {
      EXPECT_NE(page.find("<section id=\"" + std::string(link.substr(1)) + "\">"),
                std::string::npos)
          << link;
    }
  }
}

TEST(HtmlPage, HeadTellsTheRunsFigures) {
  const std::string page = page_text(example_page());
  EXPECT_TRUE(
      page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">"));
  EXPECT_TRUE(page.ends_with("</html>\n"));
  EXPECT_EQ(page.find('\r'), std::string::npos);
  EXPECT_EQ(text_of(page, "table-name"), "EXAMPLE.TBL");
  EXPECT_EQ(text_of(page, "threshold"), "10");
  EXPECT_EQ(text_of(page, "language"), "C");
  EXPECT_EQ(text_of(page, "routine-count"), "6");
  EXPECT_EQ(text_of(page, "at-or-above"), "4");
  // Without a baseline, nothing of a comparison.
  for (const std::string_view absent :
       {"id=\"comparison\"", "id=\"gone\"", "href=\"#gone\"", "Change"}) {
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
  SamplePage ada = example_page();
  ada.language = SourceLanguage::ada;
  EXPECT_EQ(text_of(page_text(ada), "language"), "Ada");
}

TEST(HtmlPage, RowToldWithoutItsComparisonIsRefusedBeforeWriting) {
  SamplePage sample = escaping_page();
  sample.rows.pop_back();
  StringSink sink;
  {
    Output out(sink, 0);
    EXPECT_THROW(tell_page(out, sample), std::invalid_argument);
  }
  EXPECT_EQ(sink.text, "");
}

}  // namespace
}  // namespace vorndal
