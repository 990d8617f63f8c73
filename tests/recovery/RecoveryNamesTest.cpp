// Name rules, copy names and the clash policy.
#include <gtest/gtest.h>

#include "recovery/NameConflictPolicy.h"
#include "recovery/NameRules.h"
#include "tests/recovery/RecoveryTree.h"

namespace bravik::test {
namespace {

TEST(NameRulesTest, RepairsNamesThatBreakOrLeaveAPath) {
  struct Case {
    std::string name;
    bool repair;
    // The expected repair uses '_' as the replacement.
    std::string repaired;  // with "_"
  } cases[] = {
      {"report.doc", false, "report.doc"},
      {"?ETTER.DOC", true, "_ETTER.DOC"},
      {"a/b", true, "a_b"},
      {"a\\b", true, "a_b"},
      {std::string("x\x01y\x1f", 4), true, "x_y_"},
      {"..", true, "__"},
      {".", true, "_"},
      {"...", false, "..."},
      {"a:b*c", false, "a_b_c"},  // written as found, though invalid in the strict set
      {"\xc3\xa9t\xc3\xa9.txt", false, "\xc3\xa9t\xc3\xa9.txt"},  // UTF-8 passes whole
  };
  for (const Case& c : cases) {
    // `needsRepair` flags only names with '?', a separator, a control character or a dot name,
    // while `repairedName` also replaces ':' and '*'.
    EXPECT_EQ(needsRepair(c.name), c.repair) << c.name;
    EXPECT_EQ(repairedName(c.name, '_'), c.repaired) << c.name;
  }
  // A replacement that could rebuild a dot name or a separator is not used.
  EXPECT_EQ(repairedName("..", '.'), "__");
  EXPECT_EQ(repairedName("a/b", '/'), "a_b");
  EXPECT_FALSE(isValidNewName(""));
  EXPECT_FALSE(isValidNewName(".."));
  // A new name must be non-empty, not a dot name and free of characters such as ';'.
  EXPECT_FALSE(isValidNewName("a;b"));
  EXPECT_TRUE(isValidNewName("a b.txt"));
}

TEST(NameRulesTest, LongNamesAreCutAtACharacterKeepingTheExtension) {
  const std::string e = "\xc3\xa9";  // two bytes
  struct Case {
    std::string name;
    std::size_t longest;
    std::string shortened;
  } cases[] = {
      {"short.txt", 9, "short.txt"},
      {"abcdef.txt", 8, "abcd.txt"},
      {"abcdef", 4, "abcd"},
      {e + e + e + ".txt", 9, e + e + ".txt"},   // 5 bytes before ".txt": the cut moves back
      {e + e + e + ".txt", 10, e + e + e + ".txt"},
      {"name." + std::string(20, 'x'), 10, "name.xxxxx"},  // an overlong "extension" is cut
      {".hidden-file-name", 7, ".hidden"},                   // a leading dot is no extension
      {std::string(3, '\x80'), 2, std::string(2, '\x80')},  // no UTF-8: cut where it must be
  };
  // `shortenedName` keeps the extension and shortens the part before it, always ending on a whole
  // UTF-8 character when the name is UTF-8.
  for (const Case& c : cases) EXPECT_EQ(shortenedName(c.name, c.longest), c.shortened) << c.name;
}

class CopyNameTest : public ::testing::Test {
 protected:
  // Creates an empty file, which is enough to make a name taken.
  void touch(const std::string& name) { writeFile(dir / name, {}); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  TempDir dir;
};

TEST_F(CopyNameTest, InsertsTheLowestFreeNumberBeforeTheExtension) {
  std::string out;
  ASSERT_TRUE(makeCopyName(path("report.doc"), out));
  // The number goes before the last extension, or at the end when there is none.
  EXPECT_EQ(out, path("report[Copy 001].doc"));
  ASSERT_TRUE(makeCopyName(path("README"), out));
  EXPECT_EQ(out, path("README[Copy 001]"));
  // A dot in a folder name is no extension.
  ASSERT_TRUE(makeCopyName(path("x.d/README"), out));
  EXPECT_EQ(out, path("x.d/README[Copy 001]"));
  touch("a.txt");
  touch("a[Copy 001].txt");
  ASSERT_TRUE(makeCopyName(path("a.txt"), out));
  // 001 is taken, so the lowest free number is 002.
  EXPECT_EQ(out, path("a[Copy 002].txt"));
}

TEST_F(CopyNameTest, FailsWhenNoNumberIsFreeOrThePathIsTooLong) {
  std::string out;
  // Taking 001 to 998 leaves no candidate, because 999 is never tried.
  for (int i = 1; i <= 998; ++i) touch(formatText("b[Copy %03d]", {i}));
  EXPECT_FALSE(makeCopyName(path("b"), out));
  touch("b[Copy 999]");  // never a candidate
  EXPECT_FALSE(makeCopyName(path("b"), out));
  const std::string longPath(1014, 'x');
  // With the 10-byte "[Copy 001]", 1014 bytes become 1024 and are refused, while 1013 become 1023
  // and are accepted.
  EXPECT_FALSE(makeCopyName(longPath, out));
  EXPECT_TRUE(makeCopyName(longPath.substr(1), out));
}

// Overwrite and Skip cover one clash, so the second clash asks again; the All answers are kept for
// the rest of the policy's life.
TEST_F(CopyNameTest, PolicyAsksOnceThenFollowsTheChoiceForTheJob) {
  touch("a.txt");
  touch("b.txt");
  struct Case {
    FileExistsAnswer first;
    bool firstResult;
    bool secondResult;
    bool secondAsks;
  } cases[] = {
      {FileExistsAnswer::Overwrite, true, false, true},
      {FileExistsAnswer::Skip, false, false, true},
      {FileExistsAnswer::OverwriteAll, true, true, false},
      {FileExistsAnswer::SkipAll, false, false, false},
      {FileExistsAnswer::RenameAll, true, true, false},
  };
  for (const Case& c : cases) {
    ScriptedPrompter prompts;
    prompts.existsAnswers = {c.first};
    NameConflictPolicy policy(prompts);
    bool renamed = false;
    std::string newPath;
    // A path that is free needs no decision and is never asked about.
    EXPECT_TRUE(policy.resolveConflict(path("free.txt"), renamed, newPath));
    EXPECT_TRUE(prompts.existsAsked.empty());
    EXPECT_EQ(policy.resolveConflict(path("a.txt"), renamed, newPath), c.firstResult);
    // Only RenameAll reports a renamed path, with the lowest free copy number.
    EXPECT_EQ(renamed, c.first == FileExistsAnswer::RenameAll);
    if (renamed) {
      EXPECT_EQ(newPath, path("a[Copy 001].txt"));
    }
    EXPECT_EQ(policy.resolveConflict(path("b.txt"), renamed, newPath), c.secondResult);
    EXPECT_EQ(prompts.existsAsked.size(), c.secondAsks ? 2u : 1u);
  }
}

TEST_F(CopyNameTest, RenameAllWithNoFreeNameSkipsWithAMessage) {
  touch("c");
  for (int i = 1; i <= 998; ++i) touch(formatText("c[Copy %03d]", {i}));
  ScriptedPrompter prompts;
  // The mode given at construction applies from the start, without asking.
  NameConflictPolicy policy(prompts, NameConflictPolicy::Mode::RenameAll);
  bool renamed = false;
  std::string newPath;
  // Resources must be loaded for the message that reports the skip.
  ASSERT_TRUE(resources().load());
  EXPECT_FALSE(policy.resolveConflict(path("c"), renamed, newPath));
  ASSERT_EQ(prompts.shown.size(), 1u);
  // The single message names the path that could not be given a copy name.
  EXPECT_NE(prompts.shown[0].find(path("c")), std::string::npos);
}

}  // namespace
}  // namespace bravik::test
