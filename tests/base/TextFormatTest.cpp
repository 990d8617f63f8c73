/*
 * Checks that formatText fills a printf-style format from a braced argument list, each conversion
 * taking the next argument. It also checks that formats asking for more or other arguments than
 * were given produce text instead of reading past the list.
 */
#include "base/TextFormat.h"

#include <gtest/gtest.h>

namespace bravik {
namespace {

TEST(TextFormat, ConvertsEachArgumentByItsConversion) {
  struct Case {
    std::string got;
    std::string want;
  } cases[] = {
      {formatText("%s: code=%x", {"Bravik", 0x85670A04u}), "Bravik: code=85670a04"},
      {formatText("[Copy %03d]", {7}), "[Copy 007]"},
      {formatText("%s_%04d%s", {"jpg", 12, ".jpg"}), "jpg_0012.jpg"},
      {formatText("%.1fKB", {1.5}), "1.5KB"},
      {formatText("%I64d sectors", {static_cast<long long>(1) << 40}), "1099511627776 sectors"},
      {formatText("100%% of %c:", {'C'}), "100% of C:"},
      {formatText(".sd%02X", {10}), ".sd0A"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// A missing argument prints nothing for its conversion, and %n, %* and a lone trailing % are kept
// as literal text. A string given to %d prints 0, while a number given to %s prints as digits.
TEST(TextFormat, HostileFormatsNeverReadMissingArguments) {
  EXPECT_EQ(formatText("%s and %s and %d", {"one"}), "one and  and ");
  EXPECT_EQ(formatText("%n%*d%", {1, 2}), "%n%*d%");
  EXPECT_EQ(formatText("%d", {"text"}), "0");
  EXPECT_EQ(formatText("%s", {42}), "42");
}

}  // namespace
}  // namespace bravik
