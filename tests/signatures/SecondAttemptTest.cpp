// The signature step's second attempt on an NTFS volume: a free cluster is read again through
// the reader of free clusters, so a file written around a cluster that is in use again is found
// whole; a file that both readers find alike is filed once.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "base/HeadlessTreeWindow.h"
#include "fs/FoundByTypeCollection.h"
#include "fs/TreeLock.h"
#include "signatures/SignatureLibrary.h"
#include "tests/fs/ntfs/NtfsTestVolume.h"

namespace bravik {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::NtfsVolumeBuilder;

constexpr std::uint32_t kClusterSize = NtfsVolumeBuilder::kClusterSize;  // 2 sectors

Bytes jpegSample() {
  gzFile in = gzopen(BRAVIK_TEST_DATA_DIR "/signatures/image-jpeg.gz", "rb");
  Bytes bytes;
  if (!in) return bytes;
  std::uint8_t piece[4096];
  int got = 0;
  while ((got = gzread(in, piece, sizeof piece)) > 0) bytes.insert(bytes.end(), piece, piece + got);
  gzclose(in);
  return bytes;
}

struct Filed {
  std::uint64_t size;
  std::vector<SectorRange> sectors;
};

class SecondAttemptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_.bind(BRAVIK_BIN_DIR "/libsigprobe.so"));
    const Bytes jpeg = jpegSample();
    ASSERT_EQ(jpeg.size(), 1096u);
    // Cluster 200 holds the JPEG's first 1024 bytes, 202 the rest; 201 between them is in use.
    // Clusters 300 and 301 hold the whole JPEG.
    NtfsVolumeBuilder volume(2048);
    volume.cluster(200, Bytes(jpeg.begin(), jpeg.begin() + kClusterSize));
    volume.cluster(201, Bytes(kClusterSize, 0x5A)).used(201, 1);
    volume.cluster(202, Bytes(jpeg.begin() + kClusterSize, jpeg.end()));
    volume.cluster(300, jpeg);
    volume_ = test::openVolume(volume.bytes());
    ASSERT_TRUE(volume_);
    ASSERT_TRUE(volume_->analyser->buildFreeSpaceMap(test::slotOffset(6), nullptr));
  }

  // Searches for `types` only (all of them when empty), on one cluster.
  void examine(std::uint32_t cluster, const std::vector<std::int32_t>& types) {
    AnalysisOptions options;
    for (const sigprobe::TypeInfo& t : library_.types())
      if (!types.empty() && std::find(types.begin(), types.end(), t.typeId) == types.end())
        options.excludedTypes.push_back(static_cast<std::uint32_t>(t.typeId));
    volume_->analyser->setOptions(options);
    auto search = library_.beginSearch(*volume_->analyser, context_, kTreeLast);
    ASSERT_TRUE(search);
    const Bytes& bytes = volume_->info->bytes;
    search->examine(bytes.data() + static_cast<std::size_t>(cluster) * kClusterSize, kClusterSize,
                    cluster, static_cast<std::uint64_t>(cluster) * 2);
  }

  std::vector<Filed> jpegs() {
    const auto group = static_cast<std::uint32_t>(library_.folderOf(0x00));
    Ref<FolderItem> folder = folders_.find(FoundByTypeCollection::groupFolderMapId(group));
    std::vector<Filed> files;
    if (folder)
      for (const FileItem& f : folder->files()) files.push_back({f.size, f.location.runs()->ranges()});
    return files;
  }

  SignatureLibrary library_;
  std::unique_ptr<test::OpenedVolume> volume_;
  HeadlessTreeWindow tree_;
  FolderMap folders_;
  TreeLock lock_{false};
  AnalysisContext context_{folders_, tree_, lock_};
};

TEST_F(SecondAttemptTest, FindsAFileAroundAClusterInUse) {
  examine(200, {0x00});
  const auto files = jpegs();
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(files.back().size, 1096u);
  EXPECT_EQ(files.back().sectors, (std::vector<SectorRange>{{400, 401}, {404, 404}}));
  EXPECT_TRUE(volume_->analyser->clusterMarks()->test(200));
}

TEST_F(SecondAttemptTest, FilesAFileBothReadersFindAlikeOnce) {
  examine(300, {0x00});
  const auto files = jpegs();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].sectors, (std::vector<SectorRange>{{600, 602}}));
}

TEST_F(SecondAttemptTest, IsNotMadeForCheckListsOfTenTypesOrMore) {
  examine(200, {});
  for (const Filed& f : jpegs())
    EXPECT_NE(f.sectors, (std::vector<SectorRange>{{400, 401}, {404, 404}}));
}

}  // namespace
}  // namespace bravik
