// The filter cases on the filter fixture volume, analysed by the FAT analyser: what the tree
// filter keeps, and the files it hides, against each case's listing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "fs/TreeFilter.h"
#include "tests/fs/fat/FatTestSupport.h"
#include "tests/support/FilterCases.h"

namespace bravik::test {
namespace {

// What stays shown: folders as "PATH/", files as "PATH", as analyse prints them.
std::set<std::string> shown(const AnalysedVolume& volume, const std::unordered_set<TreeItem>& hidden) {
  std::set<std::string> out;
  std::vector<std::pair<TreeItem, std::string>> pending;
  for (TreeItem i = volume.tree.firstChild(kTreeRoot); i != 0; i = volume.tree.nextSibling(i))
    pending.emplace_back(i, volume.tree.itemText(i));
  while (!pending.empty()) {
    const auto [item, path] = pending.back();
    pending.pop_back();
    if (hidden.count(item) != 0) continue;
    out.insert(path + "/");
    if (Ref<FolderItem> folder = volume.folders.find(static_cast<std::uint32_t>(volume.tree.itemParam(item)))) {
      for (const FileItem& file : folder->files())
        if (!file.hiddenByFilter) out.insert(path + "/" + file.name);
    }
    for (TreeItem c = volume.tree.firstChild(item); c != 0; c = volume.tree.nextSibling(c))
      pending.emplace_back(c, path + "/" + volume.tree.itemText(c));
  }
  return out;
}

TEST(FatFilter, CasesOfTheFilterTable) {
  // FAT keeps local times; the fixture was written in UTC.
  setenv("TZ", "UTC", 1);
  tzset();
  TempDir dir;
  AnalysedVolume volume(unpackFixture("filter-fat", dir));
  ASSERT_NE(volume.analyser(), nullptr);
  ASSERT_EQ(volume.analyse(), rc::Ok);
  for (const FilterCase& c : filterCases()) {
    FileFilter filter;
    filter.setCriteria(c.criteria);
    filter.setActive(true);
    const auto hidden = applyFilterToTree(volume.tree, volume.folders, volume.lock, filter);
    EXPECT_EQ(shown(volume, hidden), c.listed) << c.name;
    clearFilterFromFolders(volume.folders, volume.lock);
  }
  // Cleared, every file shows again.
  const auto all = shown(volume, {});
  EXPECT_EQ(all.count("./Live notes.txt") + all.count("./Gone/Old shot.png"), 2u);
}

}  // namespace
}  // namespace bravik::test
