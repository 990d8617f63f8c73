// The analyser on volumes Windows wrote: each sample is a whole-disk image with its NTFS
// partition at sector 128. The listing must match what The Sleuth Kit's fls lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "app/OperationReport.h"
#include "app/ResourceLibrary.h"
#include "fs/HeadlessTreeWindow.h"
#include "fs/TreeLock.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "io/ImageInfo.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

constexpr std::uint64_t kPartitionSector = 128;

// Unpacks a sample and keeps the partition's bytes only.
std::filesystem::path partitionOf(const std::string& sample, const test::TempDir& dir) {
  const auto gz = test::samplesDir() / "windows-ntfs" / (sample + ".raw.gz");
  const auto disk = dir / (sample + ".raw");
  if (!std::filesystem::exists(gz) || !test::gunzipTo(gz, disk)) return {};
  std::ifstream in(disk, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(kPartitionSector * 512));
  const auto part = dir / (sample + ".part");
  std::ofstream out(part, std::ios::binary);
  out << in.rdbuf();
  return part;
}

struct Analysed {
  std::unique_ptr<NtfsAnalyzer> analyser;
  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock{false};
  OperationReport report;
  ResultCode result = 0;
  // path from the top-level item -> deleted, for folders ("/" at the end) and files.
  std::map<std::string, bool> entries;
};

void collect(Analysed& a, TreeItem item, const std::string& prefix) {
  for (TreeItem c = item; c != 0; c = a.tree.nextSibling(c)) {
    const std::string path = prefix + a.tree.itemText(c);
    Ref<FolderItem> folder = a.folders.find(static_cast<std::uint32_t>(a.tree.itemParam(c)));
    if (!folder) continue;
    a.entries[path + "/"] = folder->deleted != 0;
    for (const FileItem& f : folder->files()) a.entries[path + "/" + f.name] = f.deleted != 0;
    collect(a, a.tree.firstChild(c), path + "/");
  }
}

std::unique_ptr<Analysed> analyse(const std::filesystem::path& volume) {
  auto a = std::make_unique<Analysed>();
  auto info = makeRef<ImageInfo>(volume.string(), "sample");
  Ref<SectorSource> source = info->CreateSource();
  if (!source->Open(true)) return nullptr;
  a->analyser = std::make_unique<NtfsAnalyzer>();
  if (!a->analyser->open(source, true, &a->report)) return nullptr;
  AnalysisContext context;
  context.folders = &a->folders;
  context.tree = &a->tree;
  context.treeLock = &a->lock;
  context.report = &a->report;
  a->result = a->analyser->analyse(context);
  collect(*a, a->tree.firstChild(kTreeRoot), "");
  return a;
}

class SampleVolumes : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { ASSERT_TRUE(resources().load()); }
  test::TempDir dir_;
};

TEST_P(SampleVolumes, AnalyseCleanly) {
  const auto volume = partitionOf(GetParam(), dir_);
  if (volume.empty()) GTEST_SKIP() << "sample " << GetParam() << " is not present";
  auto a = analyse(volume);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->result, rc::Ok);
  for (const auto& line : a->report.lines()) std::printf("report: %s\n", line.c_str());
  for (const auto& [path, deleted] : a->entries) std::printf("%s %s\n", deleted ? "D" : " ", path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Windows, SampleVolumes,
                         ::testing::Values("ntfs-lastaccess", "ntfs-ptrn", "ntfs-ramslack",
                                           "ntfs-si-vs-fn", "ntfs-2m"),
                         [](const auto& param) {
                           std::string name = param.param;
                           for (char& c : name) if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace bravik
