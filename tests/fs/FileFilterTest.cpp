// The filter's rules on single files and folders, and the date ranges of the filter dialog.
#include "fs/FileFilter.h"

#include <gtest/gtest.h>

#include "tests/support/FilterCases.h"

namespace bravik::test {
namespace {

FileItem file(const std::string& name, std::uint64_t size, std::uint64_t created = 0,
              std::uint64_t modified = 0) {
  FileItem item;
  item.name = name;
  item.size = size;
  item.creation = created;
  item.modification = modified;
  return item;
}

FileFilter active(const FilterCriteria& criteria) {
  FileFilter filter;
  filter.setCriteria(criteria);
  filter.setActive(true);
  return filter;
}

TEST(FileFilter, DialogCriteria) {
  const std::uint64_t day1 = utcFileTime(2024, 5, 1);
  const std::uint64_t day2 = utcFileTime(2024, 5, 3);
  // Dates of the dialog come in any order; the creation time is tested for kind 0.
  FileFilter created = active(FilterCriteria::fromDialog(false, false, "*.*", true, 0, day2, day1,
                                                         false, true, 10, false));
  EXPECT_FALSE(created.simpleMode());
  EXPECT_TRUE(created.criteria().masks.empty());
  EXPECT_TRUE(created.acceptsFile(true, file("a", 1, day1, 0)));
  EXPECT_TRUE(created.acceptsFile(true, file("a", 1, day2, 0)));
  EXPECT_FALSE(created.acceptsFile(true, file("a", 1, day2 + 1, day1)));
  EXPECT_FALSE(created.acceptsFile(true, file("a", 1, day1 - 1, day1)));

  // 10 KB at most keeps 10240 bytes and drops 10241; at least keeps 10240 and drops 10239.
  FileFilter atMost = active(FilterCriteria::fromDialog(false, false, "", false, 0, 0, 0, true,
                                                        false, 10, false));
  EXPECT_TRUE(atMost.acceptsFile(false, file("a", 10240)));
  EXPECT_FALSE(atMost.acceptsFile(false, file("a", 10241)));
  FileFilter atLeast = active(FilterCriteria::fromDialog(false, false, "", false, 0, 0, 0, true,
                                                         true, 10, false));
  EXPECT_TRUE(atLeast.acceptsFile(false, file("a", 10240)));
  EXPECT_FALSE(atLeast.acceptsFile(false, file("a", 10239)));

  // Several masks separated by ";"; a doc mask without wildcards is a part of the name.
  FileFilter masks = active(FilterCriteria::fromDialog(false, false, "*.doc;TXT", false, 0, 0, 0,
                                                       false, false, 0, false));
  EXPECT_TRUE(masks.acceptsFile(false, file("Letter.DOC", 1)));
  EXPECT_TRUE(masks.acceptsFile(false, file("a.txt.bak", 1)));
  EXPECT_FALSE(masks.acceptsFile(false, file("a.docx", 1)));

  // Nothing set: no criterion, and the filter is never switched on for it.
  FileFilter none;
  none.setCriteria(FilterCriteria::fromDialog(false, false, "*", false, 1, 0, 0, false, false, 0,
                                              false));
  EXPECT_FALSE(none.hasCriteria());
  EXPECT_TRUE(none.simpleMode());
}

TEST(FileFilter, DeletionStateAndFolders) {
  FilterCriteria both;
  both.deletedOnly = true;
  both.existingOnly = true;  // deleted-only wins
  FileFilter deleted = active(both);
  EXPECT_TRUE(deleted.simpleMode());
  EXPECT_FALSE(deleted.showsExistingOnly());
  EXPECT_TRUE(deleted.acceptsFile(true, file("a", 1)));
  EXPECT_FALSE(deleted.acceptsFile(false, file("a", 1)));
  EXPECT_TRUE(deleted.acceptsFolder(true, "Old"));
  EXPECT_FALSE(deleted.acceptsFolder(false, "Old"));

  FilterCriteria existing;
  existing.existingOnly = true;
  FileFilter live = active(existing);
  EXPECT_TRUE(live.showsExistingOnly());
  EXPECT_FALSE(live.acceptsFile(true, file("a", 1)));
  // Without a mask a folder stays only for its files.
  EXPECT_FALSE(live.acceptsFolder(false, "Docs"));

  FilterCriteria named;
  named.masks = {"doc"};
  FileFilter byName = active(named);
  EXPECT_TRUE(byName.acceptsFolder(false, "MyDocs"));
  EXPECT_FALSE(byName.acceptsFolder(false, "Pictures"));
  EXPECT_TRUE(byName.acceptsFolder(true, ""));  // a missing name passes

  FileFilter inactive;
  inactive.setCriteria(named);
  EXPECT_TRUE(inactive.acceptsFile(false, file("Pictures", 1)));
  EXPECT_TRUE(inactive.acceptsFolder(false, "Pictures"));
}

TEST(FileFilter, DayRanges) {
  // The last 1 day: from the start of yesterday to the end of today (UTC).
  const std::uint64_t now = utcFileTime(2024, 3, 1, 15, 30);
  const FilterTimeRange last = lastDaysRange(now, 1);
  EXPECT_EQ(last.from, utcFileTime(2024, 2, 29));
  EXPECT_EQ(last.to, utcFileTime(2024, 3, 2) - 1);
  // Between two days, in either order: the whole of both.
  const FilterTimeRange between = betweenDaysRange(utcFileTime(2024, 12, 31, 9), utcFileTime(2024, 1, 1, 18));
  EXPECT_EQ(between.from, utcFileTime(2024, 1, 1));
  EXPECT_EQ(between.to, utcFileTime(2025, 1, 1) - 1);
  EXPECT_TRUE(between.contains(utcFileTime(2024, 12, 31, 23, 59, 59) + 9999999));
  EXPECT_FALSE(between.contains(utcFileTime(2025, 1, 1)));
  // Far more days than lie behind the start of the epoch clamp to it.
  EXPECT_EQ(lastDaysRange(kFileTimeDay * 3, 100).from, 0u);
}

}  // namespace
}  // namespace bravik::test
