// The signature step with the real signature library, over volumes in memory that hold sample
// files at chosen sectors (one sector to a cluster): what it files, what it marks, where it
// starts reading, and what the files it found keep from being searched again.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "fs/FoundByTypeCollection.h"
#include "signatures/SignatureLibrary.h"
#include "tests/signatures/ScanVolume.h"

namespace bravik {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kJpeg = 0x00, kMp3 = 0x17, kDiscImage = 0x3D;

Bytes sample(const std::string& name) {
  const std::string path = std::string(BRAVIK_TEST_DATA_DIR) + "/signatures/" + name + ".gz";
  gzFile in = gzopen(path.c_str(), "rb");
  Bytes bytes;
  if (!in) return bytes;
  std::uint8_t piece[65536];
  int got = 0;
  while ((got = gzread(in, piece, sizeof piece)) > 0) bytes.insert(bytes.end(), piece, piece + got);
  gzclose(in);
  return bytes;
}

void place(Bytes& volume, std::uint64_t sector, const Bytes& file) {
  const std::size_t at = sector * 512;
  std::memcpy(volume.data() + at, file.data(), std::min(file.size(), volume.size() - at));
}

// MPEG-1 Layer III frames of 1440 bytes (320 kbit/s, 32 kHz) with empty payloads.
Bytes mp3Frames(int count) {
  Bytes bytes(static_cast<std::size_t>(count) * 1440, 0);
  for (int i = 0; i < count; ++i) {
    std::uint8_t* h = bytes.data() + static_cast<std::size_t>(i) * 1440;
    h[0] = 0xFF;
    h[1] = 0xFB;
    h[2] = 0xE8;
    h[3] = 0x44;
  }
  return bytes;
}

struct FoundFile {
  std::string name;
  std::uint64_t size;
  std::vector<SectorRange> sectors;
};

class SignatureStepTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = new SignatureLibrary;
    library_->bind(BRAVIK_BIN_DIR "/libsigprobe.so");
  }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(library_->isBound());
    jpeg_ = sample("image-jpeg");
    iso_ = sample("disc-iso");
    ASSERT_EQ(jpeg_.size(), 1096u);
    ASSERT_EQ(iso_.size(), 144u * 512);
  }

  // The signature search of one deep analysis over `volume`.
  static std::unique_ptr<ClusterSearch> search(test::ScanVolume& volume) {
    return library_->beginSearch(volume.analyser, volume.context, kTreeLast);
  }
  // Hands cluster `cluster` to the search as the deep analyses do.
  static void examine(ClusterSearch& search, test::ScanVolume& volume, std::uint32_t cluster) {
    search.examine(volume.info->bytes.data() + cluster * 512, 512, cluster, cluster);
  }
  // The files filed in the group of `typeId`, in the order they were found.
  static std::vector<FoundFile> found(test::ScanVolume& volume, std::int32_t typeId) {
    const auto group = static_cast<std::uint32_t>(library_->folderOf(typeId));
    Ref<FolderItem> folder = volume.folders.find(FoundByTypeCollection::groupFolderMapId(group));
    std::vector<FoundFile> files;
    if (!folder) return files;
    for (const FileItem& f : folder->files())
      files.push_back({f.name, f.size, f.location.runs() ? f.location.runs()->ranges() : std::vector<SectorRange>{}});
    return files;
  }

  static SignatureLibrary* library_;
  Bytes jpeg_;
  Bytes iso_;
};
SignatureLibrary* SignatureStepTest::library_ = nullptr;

TEST_F(SignatureStepTest, AJpegMarksOnlyTheClusterItStartsIn) {
  Bytes bytes(512 * 512, 0);
  place(bytes, 100, jpeg_);
  test::ScanVolume volume(std::move(bytes));
  auto step = search(volume);
  ASSERT_TRUE(step);
  examine(*step, volume, 100);
  const auto files = found(volume, kJpeg);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "ImageJPEG_0001.jpg");
  EXPECT_EQ(files[0].size, 1096u);
  EXPECT_EQ(files[0].sectors, (std::vector<SectorRange>{{100, 102}}));
  EXPECT_TRUE(volume.analyser.marks.test(100));
  EXPECT_FALSE(volume.analyser.marks.test(101));
  EXPECT_FALSE(volume.analyser.marks.test(102));
  examine(*step, volume, 101);
  EXPECT_EQ(found(volume, kJpeg).size(), 1u) << "the JPEG's second cluster starts nothing";
}

TEST_F(SignatureStepTest, AnMp3KeepsMp3CandidatesInsideItButNotOtherTypes) {
  // 30 frames from sector 200; frame 16 starts at sector 245; frame 1's payload holds a JPEG at
  // sector 203.
  Bytes bytes(512 * 512, 0);
  Bytes mp3 = mp3Frames(30);
  std::memcpy(mp3.data() + 1536, jpeg_.data(), jpeg_.size());
  place(bytes, 200, mp3);
  test::ScanVolume volume(std::move(bytes));
  auto step = search(volume);
  ASSERT_TRUE(step);

  examine(*step, volume, 200);
  auto mp3s = found(volume, kMp3);
  ASSERT_EQ(mp3s.size(), 1u);
  EXPECT_EQ(mp3s[0].size, 30u * 1440);
  EXPECT_EQ(mp3s[0].sectors, (std::vector<SectorRange>{{200, 284}}));

  examine(*step, volume, 245);
  EXPECT_EQ(found(volume, kMp3).size(), 1u) << "frames inside a found MP3 are not a new file";
  examine(*step, volume, 203);
  const auto jpegs = found(volume, kJpeg);
  ASSERT_EQ(jpegs.size(), 1u);
  EXPECT_EQ(jpegs[0].sectors, (std::vector<SectorRange>{{203, 205}}));

  // Another deep analysis, which has not found the MP3, finds one starting at the inner frame.
  auto second = search(volume);
  examine(*second, volume, 245);
  mp3s = found(volume, kMp3);
  ASSERT_EQ(mp3s.size(), 2u);
  EXPECT_EQ(mp3s[1].sectors, (std::vector<SectorRange>{{245, 284}}));
}

TEST_F(SignatureStepTest, ADiscImageIsReadFromBeforeItsDescriptor) {
  struct Case {
    const char* what;
    std::uint64_t imageAt;       // where the image lies
    std::uint32_t examined;      // the cluster handed to the step (holding a volume descriptor)
    std::uint64_t volumeSectors;
    std::uint64_t size;
    SectorRange sectors;
  } cases[] = {
      {"32 KiB before the descriptor", 300, 364, 512, 144 * 512, {300, 443}},
      {"from sector 0 when that is less", 0, 40, 512, 144 * 512, {0, 143}},
      {"cut at the end of the volume", 500, 564, 600, 100 * 512, {500, 599}},
  };
  for (const Case& c : cases) {
    Bytes bytes(c.volumeSectors * 512, 0);
    place(bytes, c.imageAt, iso_);
    // The examined cluster holds a copy of the image's primary volume descriptor.
    std::memcpy(bytes.data() + c.examined * 512, iso_.data() + 32768, 512);
    test::ScanVolume volume(std::move(bytes));
    auto step = search(volume);
    ASSERT_TRUE(step);
    examine(*step, volume, c.examined);
    const auto files = found(volume, kDiscImage);
    ASSERT_EQ(files.size(), 1u) << c.what;
    EXPECT_EQ(files[0].name, "DiscImage_0001.iso") << c.what;
    EXPECT_EQ(files[0].size, c.size) << c.what;
    EXPECT_EQ(files[0].sectors, std::vector<SectorRange>{c.sectors}) << c.what;
    EXPECT_TRUE(volume.analyser.marks.test(c.examined)) << c.what;
  }
}

}  // namespace
}  // namespace bravik
