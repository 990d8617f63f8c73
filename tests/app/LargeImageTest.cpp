// Images of a sparse 5 GiB source with data in its last blocks: compressed (positions beyond
// 4 GiB), split into parts .sd00 to .sd02 of 2 GiB, and a compressed image larger than 4 GiB
// whose index entries wrap (every block stored raw, the blocks of zeros left as holes).
#include <gtest/gtest.h>

#include <atomic>

#include "app/ImageWriter.h"
#include "io/BadSectorList.h"
#include "io/CompressedImageTarget.h"
#include "io/ImageInfo.h"
#include "io/SourceImageInput.h"
#include "platform/FileIdentity.h"
#include "tests/app/ImageTestSupport.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

using test::Bytes;
// 5 × 2^30 / 512 = 10485760 sectors, the count the split list must start with.
constexpr std::uint64_t kSize = 5ull << 30;
constexpr std::uint64_t kSectors = kSize / 512;
// 3 × 128 × 512 = 196608 bytes: a random first half that does not compress, then a text half that
// does.
constexpr std::uint64_t kTail = 3 * 128 * 512;  // the data: the last three blocks

class LargeImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = dir_ / "sparse.img";
    // `truncate` makes the 5 GiB file sparse. Only when it succeeds does "ok\n" (3 bytes) come
    // back, so any failure of the shell command fails the setup.
    ASSERT_EQ(test::commandOutput("truncate -s 5G '" + source_.string() + "' && echo ok").size(), 3u);
    tail_ = test::randomBytes(kTail / 2, 11);
    const Bytes text = test::textBytes(kTail / 2, "the end of a large volume ");
    tail_.insert(tail_.end(), text.begin(), text.end());
    std::FILE* file = std::fopen(source_.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    // fseeko takes an off_t, so an offset past 4 GiB is not cut down to a 32-bit long.
    ASSERT_EQ(fseeko(file, static_cast<off_t>(kSize - kTail), SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(tail_.data(), 1, tail_.size(), file), tail_.size());
    std::fclose(file);
  }

  std::unique_ptr<ImageInput> input() {
    auto image = makeRef<ImageInfo>(source_.string(), "sparse");
    Ref<SectorSource> reader = image->CreateSource();
    // Null when the source cannot be opened.
    if (!reader->Open(true)) return nullptr;
    return std::make_unique<SourceImageInput>(reader, kSectors, 512);
  }

  ImageWriteOutcome write(ImageTarget& target, bool compress) {
    std::unique_ptr<ImageInput> in = input();
    BadSectorList bad(badSectorListPath((dir_ / "bad").string()));
    ImageWriteControl control;
    control.cancel = &cancel_;
    // Compression is chosen apart from the target, so a compressed-format target can be given raw
    // blocks, as the wrapping test does.
    control.compress = compress;
    control.threads = 2;
    return writeImage(*in, target, bad, control);
  }

  // The image's last blocks and the zeros before them, read through its reader.
  void expectTail(const std::filesystem::path& image) {
    auto info = makeRef<ImageInfo>(image.string(), "image");
    Ref<SectorSource> reader = info->CreateSource();
    ASSERT_TRUE(reader->Open(true));
    // Starts one block before the tail. The read covers that zero block and the three data blocks,
    // so both a hole and the data past 4 GiB are checked.
    const std::uint64_t first = kSectors - kTail / 512 - 128;
    Bytes read(kTail + 128 * 512);
    ResultCode error = 0;
    ASSERT_EQ(reader->Read(first, read.data(), read.size(), error, static_cast<std::uint32_t>(read.size() / 512), 9,
                           false),
              read.size() / 512)
        << std::hex << error;
    EXPECT_EQ(Bytes(read.begin(), read.begin() + 128 * 512), Bytes(128 * 512, 0));
    EXPECT_EQ(Bytes(read.begin() + 128 * 512, read.end()), tail_);
  }

  test::TempDir dir_;
  std::filesystem::path source_;
  Bytes tail_;
  std::atomic<bool> cancel_{false};
};

TEST_F(LargeImageTest, CompressedImageHoldsTheDataBeyondFourGiB) {
  const auto image = dir_ / "large.cdsk";
  std::unique_ptr<ImageTarget> target = makeImageTarget(ImageFormat::Compressed, image.string(), kSectors, 512);
  const ImageWriteOutcome outcome = write(*target, true);
  ASSERT_EQ(outcome.error, 0u);
  EXPECT_EQ(outcome.imagedSectors, kSectors);
  // The file size stays under 16 MiB although the source holds 5 GiB, because the zero blocks
  // compress to almost nothing.
  EXPECT_LT(std::filesystem::file_size(image), 16u << 20) << "zeros compress to almost nothing";
  expectTail(image);
}

TEST_F(LargeImageTest, SplitImageHasPartsOfTwoGiB) {
  const auto list = dir_ / "large.sdsk";
  std::unique_ptr<ImageTarget> target = makeImageTarget(ImageFormat::Split, list.string(), kSectors, 512);
  ASSERT_EQ(write(*target, false).error, 0u);
  const Bytes text = test::readFile(list);
  // 10485760 sectors in three parts: 2 GiB, 2 GiB, then the last 1 GiB.
  EXPECT_EQ(std::string(text.begin(), text.end()), "10485760\n.sd00\n.sd01\n.sd02\n");
  EXPECT_EQ(std::filesystem::file_size(dir_ / "large.sd00"), 2ull << 30);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "large.sd01"), 2ull << 30);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "large.sd02"), 1ull << 30);
  expectTail(list);
}

TEST_F(LargeImageTest, CompressedImageLargerThanFourGiBWrapsItsIndex) {
  const auto image = dir_ / "wrapping.cdsk";
  // Made directly and written with compression off: every block is stored raw. The file passes
  // 2^32 bytes, so the 32-bit index entries wrap, and expectTail shows the reader still finds the
  // tail.
  CompressedImageTarget target(image.string(), kSectors, 512);
  ASSERT_EQ(write(target, false).error, 0u);
  EXPECT_GT(std::filesystem::file_size(image), 1ull << 32);
  expectTail(image);
}

}  // namespace
}  // namespace bravik
