/*
 * Exercises the tip reader. A tip is a line that starts with neither a blank, a tab nor a
 * semicolon. Tips come one per call and wrap to the first after the end. The byte position can be
 * saved and restored in another reader, and a file without tips reports NoTip after one pass.
 */
#include "app/TipFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

class TipFileTest : public testing::Test {
 protected:
  // Writes `text` as the tips file and opens it.
  void openWith(const std::string& text) {
    test::writeFile(path(), std::vector<std::uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(tips_.open(path()));
  }
  std::string path() const { return (dir_ / kTipFileName).string(); }
  // Records a failure unless next yields a tip, so every caller checks the result as well as the
  // text.
  std::string nextTip() {
    std::string tip;
    EXPECT_EQ(tips_.next(tip), TipResult::Tip);
    return tip;
  }

  test::TempDir dir_;
  TipFile tips_;
};

TEST_F(TipFileTest, SkipsBlankAndCommentLinesAndWrapsAtTheEnd) {
  // The comment lines, the empty lines, the lines starting with a space or tab, and the final CR
  // LF are skipped, and the CR before LF is dropped from "One.".
  openWith("; tips for Bravik\n\n first\n\tsecond\r\nOne.\r\n;x\nTwo.\n\r\n");
  EXPECT_EQ(nextTip(), "One.");
  EXPECT_EQ(nextTip(), "Two.");
  EXPECT_EQ(nextTip(), "One.");
}

TEST_F(TipFileTest, LastTipWithoutLineEndIsRead) {
  openWith("A.\nB.");
  EXPECT_EQ(nextTip(), "A.");
  EXPECT_EQ(nextTip(), "B.");
  EXPECT_EQ(nextTip(), "A.");
}

TEST_F(TipFileTest, ContinuesFromTheStoredPosition) {
  openWith("A.\nB.\nC.\n");
  EXPECT_EQ(nextTip(), "A.");
  EXPECT_EQ(nextTip(), "B.");
  const std::uint32_t stored = tips_.position();
  // "A.\n" and "B.\n" take three bytes each, so 6 is the start of the line after the last tip
  // returned.
  EXPECT_EQ(stored, 6u);

  TipFile reopened;
  ASSERT_TRUE(reopened.open(path()));
  ASSERT_TRUE(reopened.seek(stored));
  std::string tip;
  ASSERT_EQ(reopened.next(tip), TipResult::Tip);
  EXPECT_EQ(tip, "C.");
}

TEST_F(TipFileTest, PositionPastTheEndWrapsToTheFirstTip) {
  openWith("A.\nB.\n");
  ASSERT_TRUE(tips_.seek(100000));
  EXPECT_EQ(nextTip(), "A.");
}

TEST_F(TipFileTest, FileWithoutTipsEndsAfterOnePass) {
  // Neither a start at 0 nor one far past the end finds a tip, and the output string must stay
  // untouched.
  for (const char* text : {"", "; only\n; comments\n\n \tindented\n", "\n\n\n"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    openWith(text);
    for (std::uint32_t start : {0u, 1000u}) {
      ASSERT_TRUE(tips_.seek(start));
      std::string tip = "unchanged";
      EXPECT_EQ(tips_.next(tip), TipResult::NoTip);
      EXPECT_EQ(tip, "unchanged");
    }
  }
}

TEST_F(TipFileTest, TipStartingBeforeTheStoredPositionIsFoundAfterTheWrap) {
  // The position lies inside the only tip, before a blank: the rest of that line counts as a
  // comment, so the pass wraps and reads the tip from its start.
  openWith(";c\nThe only tip.\n");
  // ";c\n" fills bytes 0 to 2, so offset 6 is the blank after "The".
  ASSERT_TRUE(tips_.seek(6));
  EXPECT_EQ(nextTip(), "The only tip.");
}

// A line longer than kMaxTipLine is split, and each piece is judged as a line of its own.
TEST_F(TipFileTest, LongLinesAreReadIn999CharacterPieces) {
  const std::string exact(kMaxTipLine, 'a');
  const std::string longer = std::string(kMaxTipLine, 'b') + "rest";
  const std::string longerCommentTail = std::string(kMaxTipLine, 'c') + " tail";
  openWith(exact + "\n" + longer + "\n" + longerCommentTail + "\n");
  EXPECT_EQ(nextTip(), exact);  // its line feed follows as a blank piece
  EXPECT_EQ(nextTip(), std::string(kMaxTipLine, 'b'));
  EXPECT_EQ(nextTip(), "rest");
  EXPECT_EQ(nextTip(), std::string(kMaxTipLine, 'c'));  // " tail" starts with a blank
  EXPECT_EQ(nextTip(), exact);
}

TEST_F(TipFileTest, MissingFileDoesNotOpen) {
  TipFile missing;
  EXPECT_FALSE(missing.open((dir_ / "none.txt").string()));
  EXPECT_FALSE(missing.seek(0));
  EXPECT_EQ(missing.position(), 0u);
}

}  // namespace
}  // namespace bravik
