#include "peekplug/RtfText.h"

#include <gtest/gtest.h>

namespace peekplug {
namespace {

TEST(RtfText, KeepsTheTextAndItsEmphasisOnly) {
  struct Case {
    const char* rtf;
    const char* html;
  };
  const Case cases[] = {
      {R"({\rtf1\ansi Hello World})", "Hello World"},
      {R"({\rtf1 {\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}Text})", "Text"},
      {R"({\rtf1 a\par b\line c})", "a<br>b<br>c"},
      {R"({\rtf1 \b bold\b0  plain})", "<span style=\"font-weight:bold;\">bold</span> plain"},
      {R"({\rtf1 {\i it}x})", "<span style=\"font-style:italic;\">it</span>x"},
      {R"({\rtf1 caf\'e9 \'80})", "caf\xC3\xA9 \xE2\x82\xAC"},
      {R"({\rtf1 \u8364?x})", "\xE2\x82\xAC" "x"},
      {R"({\rtf1 \uc2\u-4064  ab})", "\xEF\x80\xA0" "b"},
      {R"({\rtf1 {\*\generator Writer;}{\*\unknown skipped}shown})", "shown"},
      {R"({\rtf1 <&>\{\}\\})", "&lt;&amp;&gt;{}\\"},
      {R"({\rtf1 {\pict 89504e47}after})", "after"},
      {R"({\rtf1 \bin5 {{{{{tail})", "tail"},
  };
  for (const Case& c : cases) EXPECT_EQ(rtfToHtml(c.rtf), c.html) << c.rtf;
}

TEST(RtfText, DamagedInputEndsQuietly) {
  EXPECT_EQ(rtfToHtml(R"({\rtf1 text}})} more)"), "text");
  EXPECT_EQ(rtfToHtml(R"({\rtf1 cut\'4)"), "cut");
  EXPECT_EQ(rtfToHtml(R"({\rtf1 big\bin99999999)"), "big");
  EXPECT_EQ(rtfToHtml(std::string(100000, '{') + "deep"), "");
  // The output stops near its limit.
  EXPECT_LE(rtfToHtml("{\\rtf1 " + std::string(10000, 'x') + "}", 100).size(), 100u);
}

}  // namespace
}  // namespace peekplug
