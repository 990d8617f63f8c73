// The create-image command as both front ends run it: the source's replacement boot sector in the
// image, a source with unreadable sectors, the free-space question, the partial image kept or deleted as the user answers, and the
// sources that are not imaged.
#include "app/ImageCreation.h"

#include <gtest/gtest.h>

#include "io/ImageInfo.h"
#include "partitions/DiskInfo.h"
#include "partitions/PartitionInfo.h"
#include "platform/DiskNamespace.h"
#include "platform/Folders.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/app/ImageTestSupport.h"
#include "tests/support/FaultyDevice.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

using test::Bytes;

// Asks the controller to stop once the first chunk is written.
class StopAtFirstChunk final : public ProgressSink {
 public:
  void setRange(std::uint32_t) override {}
  // The range is ignored; any position past zero means a chunk was written, so the linked
  // controller, if there is one, is asked to stop.
  void setPosition(std::uint32_t position) override {
    if (position > 0 && controller) controller->requestStop();
  }
  // Keeps every status text so tests can check what was shown while writing.
  void setStatusText(const std::string& text) override { statusTexts.push_back(text); }
  ScanController* controller = nullptr;
  std::vector<std::string> statusTexts;
};

class ImageCreationTest : public ::testing::Test {
 protected:
  // The sink serves as both progress and status receiver, and shared_ is filled before the
  // controller is built from it; the sink's controller link is set last, so each test stops after
  // the first chunk unless it clears the link.
  void SetUp() override {
    ASSERT_TRUE(resources().load());
    setPrompter(&prompter_);
    shared_.progress = &progress_;
    shared_.status = &progress_;
    controller_ = std::make_unique<ScanController>(shared_);
    progress_.controller = controller_.get();
  }
  // The controller is destroyed first, then the prompter registered in SetUp is unregistered so no
  // later test's questions reach it.
  void TearDown() override {
    controller_.reset();
    setPrompter(nullptr);
  }

  // Images the source into the temporary folder; keepPartial true keeps a stopped image without
  // asking the user.
  ImageResult create(const Ref<SourceInfo>& source, const std::string& name, bool anySource = true,
                     bool keepPartial = false) {
    ImageRequest request;
    request.source = source;
    request.path = (dir_ / name).string();
    request.anySource = anySource;
    request.keepPartial = keepPartial;
    return createImage(*controller_, request);
  }

  test::TempDir dir_;
  test::RecordingPrompter prompter_;
  StopAtFirstChunk progress_;
  ScanSharedObjects shared_;
  std::unique_ptr<ScanController> controller_;
};

TEST_F(ImageCreationTest, PartitionImageHoldsItsReplacementBootSector) {
  const auto volume = test::unpackFixture("fat16-files", dir_);
  ASSERT_FALSE(volume.empty());
  Bytes content = test::readFile(volume);
  const Bytes boot(content.begin(), content.begin() + 512);
  // The volume's own boot sector is lost; the partition record keeps the copy that proved it.
  Bytes damaged = content;
  // The volume's first 512 bytes are zeroed on disk while the partition record gets the intact
  // copy, so a byte-exact image shows the record's copy was written in place of the zeros.
  std::fill_n(damaged.begin(), 512, 0);
  test::writeFile(volume, damaged);
  platform::attachDiskImage(volume.string());
  auto partition = makeRef<PartitionInfo>();
  // The image just attached is the last physical disk, so the partition is placed on it.
  partition->setDiskNumber(static_cast<std::uint32_t>(platform::physicalDisks().size() - 1));
  ASSERT_TRUE(partition->Set(512, FsFat, 0, content.size() / 512, 1, boot.data(), 0, -1));

  // No stop for this test: the whole partition is imaged.
  progress_.controller = nullptr;
  const ImageResult result = create(partition, "fat16.cdsk", false);
  platform::detachAllDiskImages();
  ASSERT_EQ(result.status, ImageResult::Status::Complete);
  EXPECT_EQ(result.sizeBytes, content.size()) << "the FAT boot sector counts every sector";
  EXPECT_EQ(test::readImage(dir_ / "fat16.cdsk", content.size() / 512), content);
  // The status shows the writing text, then is cleared with an empty text.
  EXPECT_EQ(progress_.statusTexts, (std::vector<std::string>{resourceText(TextId::WritingImage), ""}));
}

TEST_F(ImageCreationTest, UnreadableSectorsOfTheSourceAreZerosAndListed) {
  // 1000 patterned sectors, four of them unreadable; the source is a plain file rather than a
  // block device.
  test::FaultyDisk disk = test::patternedDisk(1000);
  disk.isBlockDevice = false;
  disk.badSectors = {0, 1, 500, 999};
  const std::string faulty = "/faulty/source.img";
  progress_.controller = nullptr;
  ImageResult result;
  {
    test::FaultyDeviceScope scope(faulty, disk);
    result = create(makeRef<ImageInfo>(faulty, "faulty"), "faulty.cdsk");
  }
  ASSERT_EQ(result.status, ImageResult::Status::Complete);
  EXPECT_EQ(result.badSectors, 4u);
  EXPECT_EQ(result.badSectorListPath, (dir_ / "faulty.cdsk.badsectors").string());
  Bytes expected = disk.bytes;
  for (std::uint64_t s : disk.badSectors) std::fill_n(expected.begin() + s * 512, 512, 0);
  EXPECT_EQ(test::readImage(dir_ / "faulty.cdsk", 1000), expected);
  const Bytes list = test::readFile(dir_ / "faulty.cdsk.badsectors");
  // The list gives runs as start and count: sectors 0 and 1 form one run of 2, while 500 and 999
  // stand alone.
  EXPECT_EQ(std::string(list.begin(), list.end()), "0 2\n500 1\n999 1\n");
}

TEST_F(ImageCreationTest, PartialImageIsKeptOrDeletedAsTheUserAnswers) {
  const Bytes content = test::textBytes(64 * 128 * 512, "partial ");
  test::writeFile(dir_ / "source.img", content);
  auto source = makeRef<ImageInfo>((dir_ / "source.img").string(), "source");
  const std::string question = resourceText(TextId::DeletePartialImage);

  // Yes to the delete question removes both the list file and its first part, .sd00.
  prompter_.answers = {PromptAnswer::Yes};
  ImageResult result = create(source, "deleted.sdsk");
  EXPECT_EQ(result.status, ImageResult::Status::Removed);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(prompter_.texts, std::vector<std::string>{question});
  EXPECT_FALSE(platform::pathExists((dir_ / "deleted.sdsk").string()));
  EXPECT_FALSE(platform::pathExists((dir_ / "deleted.sd00").string()));

  // No keeps a partial image whose imaged bytes, fewer than the source's, read back as the
  // source's first bytes.
  prompter_.answers = {PromptAnswer::No};
  result = create(source, "kept.cdsk");
  EXPECT_EQ(result.status, ImageResult::Status::Partial);
  ASSERT_GT(result.imagedBytes, 0u);
  EXPECT_LT(result.imagedBytes, result.sizeBytes);
  EXPECT_EQ(test::readImage(dir_ / "kept.cdsk", result.imagedBytes / 512),
            Bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(result.imagedBytes)));

  // A split image kept without asking counts what its parts hold, so it opens.
  prompter_.texts.clear();
  result = create(source, "kept-silently.sdsk", true, true);
  EXPECT_EQ(result.status, ImageResult::Status::Partial);
  EXPECT_TRUE(prompter_.texts.empty());
  const Bytes list = test::readFile(dir_ / "kept-silently.sdsk");
  // The list file gives the sector count held, then the part names.
  EXPECT_EQ(std::string(list.begin(), list.end()), std::to_string(result.imagedBytes / 512) + "\n.sd00\n");
  EXPECT_EQ(test::readImage(dir_ / "kept-silently.sdsk", result.imagedBytes / 512),
            Bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(result.imagedBytes)));

  // The stop of one image is not left over for the next.
  progress_.controller = nullptr;
  // With no stop requested the next image completes, so the earlier stop did not carry over.
  result = create(source, "whole.img");
  EXPECT_EQ(result.status, ImageResult::Status::Complete);
  EXPECT_FALSE(result.stopped);
  EXPECT_EQ(test::readFile(dir_ / "whole.img"), content);
}

TEST_F(ImageCreationTest, FolderWithoutTheSpaceIsAskedAbout) {
  // A sparse source larger than any test machine's free space.
  const auto huge = dir_ / "huge.img";
  // truncate makes an 8 TiB sparse file that takes almost no space; the echoed "ok" plus its
  // newline is three characters, so success is checked by length.
  ASSERT_EQ(test::commandOutput("truncate -s 8T '" + huge.string() + "' && echo ok").size(), 3u);
  auto source = makeRef<ImageInfo>(huge.string(), "huge");
  for (const char* name : {"huge-copy.img", "huge-copy.sdsk"}) {
    prompter_.texts.clear();
    const ImageResult result = create(source, name);
    // Both a plain and a split image are declined after one question, and neither file is created.
    EXPECT_EQ(result.status, ImageResult::Status::Declined);
    ASSERT_EQ(prompter_.texts.size(), 1u);
    EXPECT_EQ(prompter_.texts[0].rfind("The image needs 8", 0), 0u) << prompter_.texts[0];
    EXPECT_FALSE(platform::pathExists((dir_ / name).string()));
  }
}

TEST_F(ImageCreationTest, SourcesThatAreNotImaged) {
  auto disk = makeRef<DiskInfo>(0, "disk");
  // With anySource false a whole-disk source is refused.
  EXPECT_EQ(create(disk, "disk.img", false).status, ImageResult::Status::Refused);
  test::writeFile(dir_ / "noise.img", test::randomBytes(64 * 512, 3));
  auto noise = makeRef<ImageInfo>((dir_ / "noise.img").string(), "noise");
  // Random bytes give no analyser a match, so imaging fails as unreadable with kNoAnalyser and
  // leaves no file.
  const ImageResult result = create(noise, "noise-copy.img", false);
  EXPECT_EQ(result.status, ImageResult::Status::Unreadable);
  EXPECT_EQ(result.error, kNoAnalyser);
  EXPECT_FALSE(platform::pathExists((dir_ / "noise-copy.img").string()));
}

}  // namespace
}  // namespace bravik
