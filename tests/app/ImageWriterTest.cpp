// The image writer over inputs in memory: the compressed layout byte for byte, parallel
// compression against one thread, plain and split images, unreadable sectors, read and write
// failures, a full disk with its retry, and a stop.
#include "app/ImageWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>

#include "base/Endian.h"
#include "io/BadSectorList.h"
#include "io/ImageTarget.h"
#include "platform/Folders.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/app/ImageTestSupport.h"
#include "tests/app/MemoryImageInput.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StoppingProgress.h"

namespace bravik {
namespace {

using test::Bytes;
// One block of the compressed layout: 128 sectors of 512 bytes, 65536 bytes. The tests size their
// contents in these, e.g. 200 sectors are one full block and 72 sectors.
constexpr std::size_t kBlock = 128 * 512;

// Resources are loaded because prompts take their texts from them. The recording prompter is
// installed so each test can check what was shown, and TearDown removes it so later suites do not
// report to a destroyed object.
class ImageWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(resources().load());
    setPrompter(&prompter_);
  }
  void TearDown() override { setPrompter(nullptr); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // The target the file's extension selects is made even when `target` is given. The given target
  // is then written instead, while the bad-sector list is still named after `file`. Compression is
  // switched on only for the compressed format, and the fixture's cancel flag is shared so a
  // progress sink can stop the write.
  ImageWriteOutcome write(ImageInput& input, const std::string& file, unsigned threads = 2,
                          ProgressSink* progress = nullptr, ImageTarget* target = nullptr) {
    std::unique_ptr<ImageTarget> own =
        makeImageTarget(imageFormatOf(file), file, input.totalSectors(), input.bytesPerSector());
    BadSectorList bad(badSectorListPath(file));
    ImageWriteControl control;
    control.cancel = &cancel_;
    control.progress = progress;
    control.compress = imageFormatOf(file) == ImageFormat::Compressed;
    control.threads = threads;
    return writeImage(input, target ? *target : *own, bad, control);
  }

  test::TempDir dir_;
  test::RecordingPrompter prompter_;
  std::atomic<bool> cancel_{false};
};

TEST_F(ImageWriterTest, CompressedImageIsLaidOutAsDesigned) {
  // 200 sectors: block 0 does not compress and is stored raw; block 1 holds 72 sectors of text,
  // padded with zero sectors to 128 and compressed.
  Bytes content = test::randomBytes(kBlock, 7);
  const Bytes text = test::textBytes(72 * 512);
  content.insert(content.end(), text.begin(), text.end());
  test::MemoryImageInput input(content);
  const std::string file = path("small.cdsk");
  const ImageWriteOutcome outcome = write(input, file);
  ASSERT_EQ(outcome.error, 0u);
  EXPECT_EQ(outcome.imagedSectors, 200u);
  const Bytes image = test::readFile(file);

  Bytes header(256, 0);
  // The header's first 28 bytes: the magic text, version 1, the total of 200 sectors as a
  // little-endian 64-bit value, and 512 (0x0200) as little-endian bytes 0, 2. The rest of the 256
  // bytes stays zero.
  const std::uint8_t start[28] = {'Q', 'X', 'D', 'R', 'I', 'V', 'E', 'I', 'M', 'A', 'G', 'E',
                                  1, 0, 0, 0,                 // version
                                  200, 0, 0, 0, 0, 0, 0, 0,   // total sectors
                                  0, 2, 0, 0};                // bytes per sector
  std::copy(std::begin(start), std::end(start), header.begin());
  // Guards the reads of the three index entries, which end at 268.
  ASSERT_GT(image.size(), 268u);
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 256), header);

  // B = 2: three entries, the blocks from 256 + 12 = 268 on.
  EXPECT_EQ(le32(image.data() + 256), 268u);
  // Entry 1 is where block 1 starts: 268 + 65536 = 65804, since random block 0 is stored at full
  // size.
  EXPECT_EQ(le32(image.data() + 260), 268u + 65536u) << "block 0 stored raw: 128 × 512 bytes";
  // The last index entry is the end of the data, so it must equal the file's size.
  const std::uint32_t end = le32(image.data() + 264);
  EXPECT_EQ(end, image.size());
  EXPECT_EQ(Bytes(image.begin() + 268, image.begin() + 268 + 65536), Bytes(content.begin(), content.begin() + kBlock));

  // Block 1 is rebuilt as the writer must build it: 72 text sectors padded with zero sectors to
  // 128, then compressed at level 6. The stored bytes must match exactly.
  Bytes padded = text;
  padded.resize(kBlock, 0);
  Bytes packed(kBlock);
  // In, the room in `packed`; out, the compressed length, which then trims `packed`.
  uLongf packedLength = kBlock;
  ASSERT_EQ(compress2(packed.data(), &packedLength, padded.data(), kBlock, 6), Z_OK);
  packed.resize(packedLength);
  EXPECT_EQ(Bytes(image.begin() + 268 + 65536, image.end()), packed) << "block 1: compress2 at level 6";

  // The readers take what the writer wrote.
  EXPECT_EQ(test::readImage(file, 200), content);
}

TEST_F(ImageWriterTest, ParallelCompressionWritesWhatOneThreadWrites) {
  Bytes content;
  for (int k = 0; k < 40; ++k) {
    // Random (seed k), labelled text or zeros in turn, so blocks differ in size once compressed.
    // The text is labelled with k so no two text blocks are alike.
    const Bytes block = k % 3 == 0   ? test::randomBytes(kBlock, static_cast<std::uint32_t>(k))
                        : k % 3 == 1 ? test::textBytes(kBlock, "block " + std::to_string(k) + " ")
                                     : Bytes(kBlock, 0);
    content.insert(content.end(), block.begin(), block.end());
  }
  // 40 × 128 − 50 = 5070 sectors, so the last block is partial.
  content.resize(content.size() - 50 * 512);  // the last block 78 sectors
  test::MemoryImageInput input(content);
  // The file written with 0 threads is the reference. With 1, 2 and 5 threads the file must be
  // byte-identical, so blocks must land in sector order whichever thread finishes first.
  ASSERT_EQ(write(input, path("one.cdsk"), 0).error, 0u);
  const Bytes single = test::readFile(path("one.cdsk"));
  for (unsigned threads : {1u, 2u, 5u}) {
    const std::string file = path("many" + std::to_string(threads) + ".cdsk");
    ASSERT_EQ(write(input, file, threads).error, 0u);
    EXPECT_EQ(test::readFile(file), single) << threads << " threads";
  }
  EXPECT_EQ(test::readImage(path("one.cdsk"), content.size() / 512), content);
}

TEST_F(ImageWriterTest, PlainAndSplitImagesHoldTheSectors) {
  // 3 × 128 + 2 = 386 sectors, with the middle block all zeros.
  Bytes content = test::textBytes(3 * kBlock + 1024);
  std::fill(content.begin() + kBlock, content.begin() + 2 * kBlock, 0);  // a block of zeros
  test::MemoryImageInput input(content);
  ASSERT_EQ(write(input, path("plain.img")).error, 0u);
  EXPECT_EQ(test::readFile(path("plain.img")), content);

  // An older image's first part is kept; the new one takes the next number and lists it.
  test::writeFile(path("split.sd00"), Bytes{1, 2, 3});
  ASSERT_EQ(write(input, path("split.sdsk")).error, 0u);
  const Bytes list = test::readFile(path("split.sdsk"));
  // The list file holds the total sector count, then one part suffix per line.
  EXPECT_EQ(std::string(list.begin(), list.end()), std::to_string(content.size() / 512) + "\n.sd01\n");
  EXPECT_EQ(test::readFile(path("split.sd01")), content);
  EXPECT_EQ(test::readFile(path("split.sd00")), (Bytes{1, 2, 3}));
  EXPECT_EQ(test::readImage(path("split.sdsk"), content.size() / 512), content);
  EXPECT_TRUE(prompter_.texts.empty());
}

TEST_F(ImageWriterTest, UnreadableSectorsAreZerosAndListed) {
  const Bytes content = test::textBytes(4 * kBlock);
  for (const char* name : {"bad.img", "bad.sdsk", "bad.cdsk"}) {
    SCOPED_TRACE(name);
    test::MemoryImageInput input(content);
    // The input fails a whole read that holds a bad sector. Only these four sectors come out as
    // zeros, which shows the writer narrows a failed run down to single sectors.
    input.badSectors = {5, 6, 7, 300};
    // Reads from sector 512 on return nothing, so the last 10 sectors are unreadable too: 4 + 10 =
    // 14 bad sectors.
    input.claimTotal(content.size() / 512 + 10);  // the medium ends 10 sectors early
    const ImageWriteOutcome outcome = write(input, path(name));
    ASSERT_EQ(outcome.error, 0u);
    EXPECT_EQ(outcome.badSectors, 14u);
    Bytes expected = content;
    for (std::uint64_t s : input.badSectors) std::fill_n(expected.begin() + s * 512, 512, 0);
    expected.resize(expected.size() + 10 * 512, 0);
    EXPECT_EQ(test::readImage(path(name), expected.size() / 512), expected);
    const Bytes list = test::readFile(path(name) + ".badsectors");
    // Runs as "first count": 5 to 7 merged into one, 300 alone, and the 10 sectors from 4 × 128 =
    // 512 on.
    EXPECT_EQ(std::string(list.begin(), list.end()), "5 3\n300 1\n512 10\n");

    // The same image written again from a sound input leaves no list behind.
    test::MemoryImageInput sound(content);
    ASSERT_EQ(write(sound, path(name)).badSectors, 0u);
    EXPECT_FALSE(platform::pathExists(path(name) + ".badsectors"));
  }
}

TEST_F(ImageWriterTest, ReadErrorStopsTheImageAndSaysWhere) {
  test::MemoryImageInput input(test::textBytes(4 * kBlock));
  // A non-data error (31 by default) is not zero-filled as bad sectors are; it stops the image.
  // Sector 300 lies in the third 128-sector chunk, so 256 sectors are kept.
  input.failingSector = 300;
  const ImageWriteOutcome outcome = write(input, path("failing.cdsk"));
  EXPECT_EQ(outcome.error, 31u);
  EXPECT_EQ(outcome.imagedSectors, 256u) << "the chunks before the failing one are written";
  ASSERT_EQ(prompter_.texts.size(), 1u);
  EXPECT_EQ(prompter_.texts[0], "Can't read (error: 0x1f (0/128)).");
  EXPECT_EQ(test::readImage(path("failing.cdsk"), 256), test::textBytes(256 * 512));
}

// Fails the `failing`-th write (counting from 1) with `error` `times` times over, then writes.
class FailingTarget final : public ImageTarget {
 public:
  FailingTarget(std::unique_ptr<ImageTarget> target, int failing, ResultCode error, int times)
      : target_(std::move(target)), failing_(failing), error_(error), times_(times) {}
  ResultCode create() override { return target_->create(); }
  ResultCode write(const StoredBlock& block, std::uint32_t sectors) override {
    // Every call counts, retries included. With failing 2 and times 2: call 1 writes, calls 2 and
    // 3 fail, call 4 writes.
    if (++calls_ >= failing_ && times_ > 0) {
      --times_;
      return error_;
    }
    return target_->write(block, sectors);
  }
  ResultCode finish() override { return target_->finish(); }
  void remove() override { target_->remove(); }

 private:
  std::unique_ptr<ImageTarget> target_;
  int failing_;
  ResultCode error_;
  int times_;
  int calls_ = 0;
};

// 3 × 128 = 384 sectors, matching the size each FailingTarget is made with.
TEST_F(ImageWriterTest, FullDiskOffersToWriteTheBlockAgain) {
  const Bytes content = test::textBytes(3 * kBlock, "full disk ");
  test::MemoryImageInput input(content);
  const std::string askedText = resourceText(TextId::ImageDiskFull);
  {
    const std::string file = path("retried.cdsk");
    // The second block fails twice and is answered Yes twice. The third call writes it, and the
    // file must equal a write that never failed, so a retry leaves no trace.
    FailingTarget target(makeImageTarget(ImageFormat::Compressed, file, 384, 512), 2, rc::WinDiskFull, 2);
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    ASSERT_EQ(write(input, file, 2, nullptr, &target).error, 0u);
    EXPECT_EQ(prompter_.texts, (std::vector<std::string>{askedText, askedText}));
    ASSERT_EQ(write(input, path("direct.cdsk")).error, 0u);
    EXPECT_EQ(test::readFile(file), test::readFile(path("direct.cdsk")));
  }
  // `answers` is empty now, so the prompter answers No.
  prompter_.texts.clear();
  const std::string file = path("given-up.img");
  // The third block fails once. No ends the image with the disk-full code, keeping the first two
  // blocks (256 sectors).
  FailingTarget target(makeImageTarget(ImageFormat::Raw, file, 384, 512), 3, rc::WinHandleDiskFull, 1);
  const ImageWriteOutcome outcome = write(input, file, 2, nullptr, &target);
  EXPECT_EQ(outcome.error, rc::WinHandleDiskFull);
  EXPECT_EQ(outcome.imagedSectors, 256u);
  EXPECT_EQ(prompter_.texts, std::vector<std::string>{askedText});
  EXPECT_EQ(test::readFile(file), Bytes(content.begin(), content.begin() + 2 * kBlock));

  // Another write error is told with its code and ends the image.
  prompter_.texts.clear();
  // Code 31 is not a full disk: no question is asked, the code is shown in hex, and the image ends
  // at the first write.
  FailingTarget broken(makeImageTarget(ImageFormat::Raw, file, 384, 512), 1, 31, 1);
  EXPECT_EQ(write(input, file, 2, nullptr, &broken).error, 31u);
  EXPECT_EQ(prompter_.texts, std::vector<std::string>{"Image writing error: 0x1f"});
}

TEST_F(ImageWriterTest, StoppedImageHoldsTheChunksReadAndCanBeRead) {
  const Bytes content = test::textBytes(64 * kBlock, "stopped ");
  test::MemoryImageInput input(content);
  // Sets the shared cancel flag while the image is being written.
  test::StoppingProgress progress(cancel_);
  const ImageWriteOutcome outcome = write(input, path("stopped.cdsk"), 2, &progress);
  // A stop is not an error.
  EXPECT_EQ(outcome.error, 0u);
  ASSERT_GT(outcome.imagedSectors, 0u);
  ASSERT_LT(outcome.imagedSectors, 64u * 128);
  // The image ends on a whole chunk of 128 sectors, and it reads back as exactly the chunks
  // written before the stop.
  EXPECT_EQ(outcome.imagedSectors % 128, 0u);
  EXPECT_EQ(test::readImage(path("stopped.cdsk"), outcome.imagedSectors),
            Bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(outcome.imagedSectors * 512)));
}

}  // namespace
}  // namespace bravik
