// The split image reader: its list file, reading across a part boundary (a sparse first part of
// 2 GiB), missing and short parts, and lists that would reach outside their folder.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <random>

#include "base/Prompter.h"
#include "io/ImageInfo.h"
#include "io/SectorSource.h"
#include "io/SplitImageList.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t kPartBytes = 0x80000000u;
constexpr std::uint64_t kPartSectors = kPartBytes / 512;

TEST(SplitImageList, BaseIsThePathWithoutTheFileNamesLastExtension) {
  EXPECT_EQ(splitImageBase("/img/disk.sdsk"), "/img/disk");
  EXPECT_EQ(splitImageBase("/img/disk.v2.SDSK"), "/img/disk.v2");
  EXPECT_EQ(splitImageBase("/img.sdsk/list"), "/img.sdsk/list");
  EXPECT_EQ(splitImageBase("disk.sdsk"), "disk");
}

TEST(SplitImageList, PartsFollowTheCountUpToAnEmptyLineAndStayBesideTheList) {
  SplitImageList list;
  ASSERT_EQ(parseSplitImageList("4194309\r\n.sd00  \r\n.sd01\t\n\n.sd02\n", "/img/disk", list), 0u);
  EXPECT_EQ(list.totalSectors, 4194309u);
  EXPECT_EQ(list.partPaths, (std::vector<std::string>{"/img/disk.sd00", "/img/disk.sd01"}));
  ASSERT_EQ(parseSplitImageList("  0 \n", "/img/disk", list), 0u);
  EXPECT_TRUE(list.partPaths.empty());

  const std::string refused[] = {
      "",   "\n.sd00\n",          "12x\n.sd00\n",      "-1\n",          "99999999999999999999\n",
      "1\n../other.sd00\n", "1\n/etc/passwd\n", "1\n.sd00/x\n", "1\n..\n",
      std::string("1\n.sd\0" "00\n", 9), "1\n.sd\x01\n", "1\n" + std::string(1024, 'a') + "\n",
  };
  for (const std::string& text : refused)
    EXPECT_EQ(parseSplitImageList(text, "/img/disk", list), rc::ImageDamaged) << text;
}

class SplitImageTest : public ::testing::Test {
 protected:
  // A first part of 2 GiB, sparse but for its last 64 KiB, and a second of 5 sectors; the list
  // ends its lines with spaces and carriage returns.
  void SetUp() override {
    std::mt19937 random(5);
    tail_.resize(65536);
    for (auto& b : tail_) b = static_cast<std::uint8_t>(random());
    second_.resize(5 * 512);
    for (auto& b : second_) b = static_cast<std::uint8_t>(random());
    writeList("4194309\r\n.sd00 \r\n.sd01\r\n");
    test::writeFile(dir_ / "disk.sd00", {});
    std::filesystem::resize_file(dir_ / "disk.sd00", kPartBytes - tail_.size());
    {
      std::FILE* part = std::fopen((dir_ / "disk.sd00").c_str(), "ab");
      ASSERT_EQ(std::fwrite(tail_.data(), 1, tail_.size(), part), tail_.size());
      std::fclose(part);
    }
    test::writeFile(dir_ / "disk.sd01", second_);
  }

  void writeList(const std::string& text) { test::writeFile(dir_ / "disk.sdsk", Bytes(text.begin(), text.end())); }

  Ref<SectorSource> open() {
    auto info = makeRef<ImageInfo>((dir_ / "disk.sdsk").string(), "disk");
    Ref<SectorSource> source = info->CreateSource();
    if (!source->Open(true)) return nullptr;
    return source;
  }

  // The content's bytes from `offset` on, as far as the test made them.
  Bytes expected(std::uint64_t offset, std::size_t size) const {
    Bytes out(size, 0);
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint64_t at = offset + i;
      if (at >= kPartBytes) out[i] = second_.at(at - kPartBytes);
      else if (at >= kPartBytes - tail_.size()) out[i] = tail_[at - (kPartBytes - tail_.size())];
    }
    return out;
  }

  test::TempDir dir_;
  Bytes tail_, second_;
};

TEST_F(SplitImageTest, SectorsAcrossThePartBoundaryEqualTheContentInEachSectorSize) {
  Ref<SectorSource> source = open();
  ASSERT_TRUE(source);
  Bytes buffer(64 * 4096);
  ResultCode error = 99;
  for (std::uint64_t s = kPartSectors - 130; s < kPartSectors + 5; ++s) {
    ASSERT_EQ(source->Read(s, buffer.data(), buffer.size(), error, 1, 9, false), 1u) << s;
    ASSERT_EQ(Bytes(buffer.begin(), buffer.begin() + 512), expected(s * 512, 512)) << s;
  }
  ASSERT_EQ(source->Read(kPartSectors - 130, buffer.data(), buffer.size(), error, 135, 9, false), 135u);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 135 * 512), expected((kPartSectors - 130) * 512, 135 * 512));
  // In 4 KiB sectors the second part holds no whole sector: the run ends at the boundary.
  EXPECT_EQ(source->Read(kPartBytes / 4096 - 16, buffer.data(), buffer.size(), error, 20, 12, false), 16u);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 16 * 4096), expected(kPartBytes - 16 * 4096, 16 * 4096));
  // At the end of the last part: what exists, then nothing, without an error.
  EXPECT_EQ(source->Read(kPartSectors + 3, buffer.data(), buffer.size(), error, 8, 9, false), 2u);
  EXPECT_EQ(source->Read(kPartSectors + 5, buffer.data(), buffer.size(), error, 1, 9, false), 0u);
  EXPECT_EQ(error, 0u);
  // Back to the start of the first part (a hole: zeros).
  ASSERT_EQ(source->Read(0, buffer.data(), buffer.size(), error, 2, 9, false), 2u);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 1024), Bytes(1024, 0));
}

// A part that is missing, a list that lost a line, a part of the wrong size: the image does not
// open, so no command reads it as a shorter image.
TEST_F(SplitImageTest, MissingAndMisSizedPartsKeepTheImageFromOpening) {
  const std::pair<std::function<void()>, ResultCode> cases[] = {
      {[this] { std::filesystem::remove(dir_ / "disk.sd01"); }, 2},
      {[this] { writeList("4194309\n.sd00\n"); }, rc::NoImagePart},
      {[this] { std::filesystem::resize_file(dir_ / "disk.sd01", 512); }, rc::NoImagePart},
      {[this] { std::filesystem::resize_file(dir_ / "disk.sd00", kPartBytes - 4096); }, rc::ImageDamaged},
      {[this] { std::filesystem::resize_file(dir_ / "disk.sd01", kPartBytes + 512); }, rc::ImageDamaged},
  };
  for (const auto& [damage, code] : cases) {
    SetUp();
    damage();
    auto info = makeRef<ImageInfo>((dir_ / "disk.sdsk").string(), "disk");
    Ref<SectorSource> source = info->CreateSource();
    EXPECT_FALSE(source->Open(true));
    EXPECT_EQ(source->LastOpenError(), code);
  }
}

TEST_F(SplitImageTest, APartRemovedAfterOpeningFailsTheReadsThatReachIt) {
  Ref<SectorSource> source = open();
  ASSERT_TRUE(source);
  std::filesystem::remove(dir_ / "disk.sd00");
  Bytes buffer(8 * 512);
  ResultCode error = 0;
  EXPECT_EQ(source->Read(kPartSectors + 1, buffer.data(), buffer.size(), error, 1, 9, false), 1u);
  EXPECT_EQ(source->Read(kPartSectors - 2, buffer.data(), buffer.size(), error, 4, 9, false), 0u);
  EXPECT_EQ(error, 2u);
}

class RecordingPrompter final : public Prompter {
 public:
  PromptAnswer messageBox(const std::string& text, const std::string&, MessageIcon, MessageButtons) override {
    texts.push_back(text);
    return PromptAnswer::Ok;
  }
  std::vector<std::string> texts;
};

TEST_F(SplitImageTest, ListsThatCannotBeReadOrReachOutsideTheirFolderDoNotOpen) {
  ASSERT_TRUE(resources().load());
  const std::pair<std::string, ResultCode> cases[] = {
      {"", rc::ImageDamaged},
      {"4194309\n../disk.sd00\n", rc::ImageDamaged},
      {"4194309\n.sd00\n/tmp/disk.sd01\n", rc::ImageDamaged},
  };
  for (const auto& [text, code] : cases) {
    writeList(text);
    auto info = makeRef<ImageInfo>((dir_ / "disk.sdsk").string(), "disk");
    Ref<SectorSource> source = info->CreateSource();
    RecordingPrompter recording;
    setPrompter(&recording);
    EXPECT_FALSE(source->Open(false)) << text;
    setPrompter(nullptr);
    EXPECT_EQ(source->LastOpenError(), code) << text;
    EXPECT_EQ(recording.texts, std::vector<std::string>{resourceText(TextId::DiskImageNotOpened)}) << text;
  }
  std::filesystem::remove(dir_ / "disk.sdsk");
  auto info = makeRef<ImageInfo>((dir_ / "disk.sdsk").string(), "disk");
  Ref<SectorSource> source = info->CreateSource();
  EXPECT_FALSE(source->Open(true));
  EXPECT_EQ(source->LastOpenError(), 2u);
}

}  // namespace
}  // namespace bravik
