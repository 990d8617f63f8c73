// The compressed image reader over images laid out by hand: raw and zlib blocks, the final
// block's forms, sector sizes, the index window, and damaged headers, indexes and blocks.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "base/Endian.h"
#include "base/Prompter.h"
#include "io/CompressedImageFile.h"
#include "io/ImageInfo.h"
#include "io/SectorSource.h"
#include "services/ResourceLibrary.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageForms.h"

namespace bravik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Sectors whose text names them (they compress well), except the second block of 128, which is
// random (it does not, so it is stored raw).
Bytes mixedContent(std::uint32_t sectors, std::uint32_t sectorSize) {
  Bytes content(std::size_t{sectors} * sectorSize);
  // The fixed seed gives the same random sectors on every run; s / 128 == 1 selects sectors 128 to
  // 255.
  std::mt19937 random(7);
  for (std::uint32_t s = 0; s < sectors; ++s) {
    std::uint8_t* sector = content.data() + std::size_t{s} * sectorSize;
    if (s / 128 == 1) {
      for (std::uint32_t i = 0; i < sectorSize; ++i) sector[i] = static_cast<std::uint8_t>(random());
      continue;
    }
    const std::string text = "sector " + std::to_string(s) + " ";
    for (std::uint32_t i = 0; i < sectorSize; ++i) sector[i] = static_cast<std::uint8_t>(text[i % text.size()]);
  }
  return content;
}

Ref<SectorSource> openImage(const std::filesystem::path& path, ResultCode* openError = nullptr) {
  auto info = makeRef<ImageInfo>(path.string(), path.filename().string());
  Ref<SectorSource> source = info->CreateSource();
  const bool opened = source->Open(true);
  // The open error is copied whether or not the open worked, so a failed open still reports its
  // code; only an opened source is returned.
  if (openError) *openError = source->LastOpenError();
  return opened ? source : Ref<SectorSource>();
}

// Reads `count` sectors of 1 << `shift` bytes at `first`; `error` gets the result code.
Bytes readSectors(SectorSource& source, std::uint64_t first, std::uint32_t count, std::uint32_t shift,
                  ResultCode& error, std::uint32_t* delivered = nullptr) {
  Bytes buffer(std::size_t{count} << shift);
  const std::uint32_t got = source.Read(first, buffer.data(), buffer.size(), error, count, shift, true);
  // Read returns the number of whole sectors delivered and the buffer is cut to that, so a short
  // read shows as a shorter result.
  buffer.resize(std::size_t{got} << shift);
  if (delivered) *delivered = got;
  return buffer;
}

Bytes slice(const Bytes& bytes, std::size_t start, std::size_t size) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(start),
               bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
}

TEST(CompressedImage, HandMadeLayoutHasTheHeaderIndexAndBlocksWhereTheFormatPutsThem) {
  Bytes content(256 * 512, 0);
  std::mt19937 random(1);
  for (std::size_t i = 128 * 512; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(random());
  // Sectors 0 to 127 are zeros, which compress; 128 to 255 are random and are stored raw. The zlib
  // stream of the zeros is rebuilt at level 6 to compare with the image.
  const Bytes image = test::compressedImage(content, 512);
  Bytes zeros(128 * 512, 0);
  uLongf packedLength = compressBound(zeros.size());
  Bytes packed(packedLength);
  ASSERT_EQ(compress2(packed.data(), &packedLength, zeros.data(), zeros.size(), 6), Z_OK);

  // The 256-byte header: magic, version 1 at 12, the sector count as 64 bits at 16, the sector
  // size at 24, then zeros up to 255.
  EXPECT_EQ(std::string(image.begin(), image.begin() + 12), "QXDRIVEIMAGE");
  EXPECT_EQ(le32(image.data() + 12), 1u);
  EXPECT_EQ(le64(image.data() + 16), 256u);
  EXPECT_EQ(le32(image.data() + 24), 512u);
  EXPECT_EQ(Bytes(image.begin() + 28, image.begin() + 256), Bytes(228, 0));
  // The index follows the header: one 32-bit offset per block plus one for the end, so two blocks
  // need three entries and the first block starts at 256 + 12 = 268; each block runs from its
  // entry to the next.
  EXPECT_EQ(le32(image.data() + 256), 268u);
  EXPECT_EQ(le32(image.data() + 260), 268u + packedLength);
  EXPECT_EQ(le32(image.data() + 264), 268u + packedLength + 65536u);
  EXPECT_EQ(image.size(), 268u + packedLength + 65536u);
  EXPECT_EQ(slice(image, 268, packedLength), slice(packed, 0, packedLength));
  // The raw block holds the 65536 content bytes unchanged.
  EXPECT_EQ(slice(image, 268 + packedLength, 65536), slice(content, 65536, 65536));

  test::TempDir dir;
  test::writeFile(dir / "two.cdsk", image);
  Ref<SectorSource> source = openImage(dir / "two.cdsk");
  ASSERT_TRUE(source);
  // Nonzero first, so the check below shows that Read set it.
  ResultCode error = 99;
  EXPECT_EQ(readSectors(*source, 0, 256, 9, error), content);
  EXPECT_EQ(error, 0u);
}

// Every sector read alone, and runs across blocks in other sector sizes, equal the content,
// whatever the sector size and however the final block is stored; the image ends at its total.
TEST(CompressedImage, EverySectorEqualsTheSourceInEachSectorSizeAndFinalBlockForm) {
  struct Case {
    std::uint32_t sectorSize;
    std::uint32_t sectors;
    test::FinalBlock final;
    bool finalRaw;  // the final block made incompressible, so it is stored raw
  };
  const Case cases[] = {
      {512, 300, test::FinalBlock::TrueLength, false}, {512, 300, test::FinalBlock::Padded, false},
      {512, 300, test::FinalBlock::TrueLength, true},  {512, 300, test::FinalBlock::Padded, true},
      {4096, 259, test::FinalBlock::TrueLength, false}, {512, 256, test::FinalBlock::TrueLength, false},
      {512, 1, test::FinalBlock::TrueLength, true},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sectorSize) + " × " + std::to_string(c.sectors) + (c.finalRaw ? " raw" : "") +
                 (c.final == test::FinalBlock::Padded ? " padded" : ""));
    Bytes content = mixedContent(c.sectors, c.sectorSize);
    if (c.finalRaw) {
      std::mt19937 random(3);
      // Randomizes from the start of the final block to the end: for 300 sectors (299 / 128) * 128
      // = 256, so sectors 256 to 299; for one sector, the whole image.
      for (std::size_t i = std::size_t{c.sectors - 1} / 128 * 128 * c.sectorSize; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(random());
    }
    const auto path = dir / "image.cdsk";
    test::writeFile(path, test::compressedImage(content, c.sectorSize, c.final));
    Ref<SectorSource> source = openImage(path);
    ASSERT_TRUE(source);
    std::uint32_t shift = 0;
    while ((1u << shift) < c.sectorSize) ++shift;
    ResultCode error = 99;
    for (std::uint32_t s = 0; s < c.sectors; ++s) {
      ASSERT_EQ(readSectors(*source, s, 1, shift, error), slice(content, std::size_t{s} * c.sectorSize, c.sectorSize))
          << "sector " << s;
      ASSERT_EQ(error, 0u);
    }
    // Caller sectors of 256 bytes and of 8 KiB across every block boundary, to the end.
    EXPECT_EQ(readSectors(*source, 0, static_cast<std::uint32_t>(content.size() / 256), 8, error), content);
    std::uint32_t delivered = 0;
    const Bytes large = readSectors(*source, 0, 64, 13, error, &delivered);
    EXPECT_EQ(error, 0u);
    // Only whole 8 KiB sectors are delivered: 300 × 512 = 153600 bytes hold 18 of them, 4096 × 259
    // holds 129 so all 64 come back, and a single 512-byte sector holds none.
    EXPECT_EQ(delivered, std::min<std::size_t>(64, content.size() / 8192));
    EXPECT_EQ(large, slice(content, 0, std::size_t{delivered} * 8192));
    // At the end: the sectors that exist, then none, without an error.
    EXPECT_EQ(readSectors(*source, c.sectors - 1, 4, shift, error, &delivered).size(), c.sectorSize);
    EXPECT_EQ(delivered, 1u);
    EXPECT_EQ(readSectors(*source, c.sectors, 1, shift, error, &delivered).size(), 0u);
    EXPECT_EQ(error, 0u);
  }
}

// Sector 0 of each of 1100 blocks, up and down, so the 1024-entry index window moves both ways
// and across its edges.
TEST(CompressedImage, TheIndexWindowFollowsReadsInBothDirections) {
  constexpr std::uint32_t kBlocks = 1100;
  std::vector<Bytes> blocks;
  for (std::uint32_t k = 0; k < kBlocks; ++k) {
    Bytes block(128 * 512, 0);
    // Each block's first four bytes hold its number, so a read served from the wrong block fails
    // the le32 check.
    putLe32(block.data(), k);
    blocks.push_back(test::storedBlock(block));
  }
  test::TempDir dir;
  test::writeFile(dir / "many.cdsk", test::compressedImageOfBlocks(kBlocks * 128, 512, blocks));
  Ref<SectorSource> source = openImage(dir / "many.cdsk");
  ASSERT_TRUE(source);
  ResultCode error = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (std::uint32_t i = 0; i < kBlocks; ++i) {
      // Ascending on the first pass and descending on the second, so the window must move back as
      // well as forward.
      const std::uint32_t k = pass == 0 ? i : kBlocks - 1 - i;
      const Bytes sector = readSectors(*source, std::uint64_t{k} * 128, 1, 9, error);
      ASSERT_EQ(sector.size(), 512u) << k << ": " << error;
      ASSERT_EQ(le32(sector.data()), k);
    }
}

class RecordingPrompter final : public Prompter {
 public:
  // Records each message text and answers Ok, so non-quiet opens can be checked without a user.
  PromptAnswer messageBox(const std::string& text, const std::string&, MessageIcon, MessageButtons) override {
    texts.push_back(text);
    return PromptAnswer::Ok;
  }
  std::vector<std::string> texts;
};

// A damaged header or index keeps the image from opening: the damaged-image code, and the message
// names the failed check when the open is not quiet.
TEST(CompressedImage, DamagedHeadersAndIndexesFailToOpenNamingTheCheck) {
  ASSERT_TRUE(resources().load());
  const Bytes valid = test::compressedImage(mixedContent(300, 512), 512);
  struct Case {
    const char* what;
    void (*damage)(Bytes&);
    int check;
  };
  // The check numbers group the cases: 1 a header shorter than 256 bytes, 2 its fields (2^55
  // sectors of 512 bytes is 2^64 bytes), 3 an index the file cannot hold (300 sectors make 4
  // entries ending at 272, so 262 cuts it; 2^40 sectors need 2^33 entries), 4 an entry below the
  // one before it.
  const Case cases[] = {
      {"header cut short", [](Bytes& b) { b.resize(200); }, 1},
      {"wrong magic", [](Bytes& b) { b[2] = 'x'; }, 2},
      {"version 2", [](Bytes& b) { putLe32(b.data() + 12, 2); }, 2},
      {"no sectors", [](Bytes& b) { putLe64(b.data() + 16, 0); }, 2},
      {"no sector size", [](Bytes& b) { putLe32(b.data() + 24, 0); }, 2},
      {"sector size 520", [](Bytes& b) { putLe32(b.data() + 24, 520); }, 2},
      {"sector size 1 MiB", [](Bytes& b) { putLe32(b.data() + 24, 1u << 20); }, 2},
      {"size beyond 2^63 bytes", [](Bytes& b) { putLe64(b.data() + 16, 1ull << 55); }, 2},
      {"index cut short", [](Bytes& b) { b.resize(262); }, 3},
      {"more blocks than the file holds entries for", [](Bytes& b) { putLe64(b.data() + 16, 1ull << 40); }, 3},
      {"a wrap in a file below 4 GiB", [](Bytes& b) { putLe32(b.data() + 260, le32(b.data() + 256) - 1); }, 4},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    Bytes image = valid;
    c.damage(image);
    test::writeFile(dir / "bad.cdsk", image);
    ResultCode error = 0;
    // A quiet open shows no message and only leaves the damaged-image code.
    EXPECT_FALSE(openImage(dir / "bad.cdsk", &error)) << c.what;
    EXPECT_EQ(error, rc::ImageDamaged) << c.what;

    RecordingPrompter recording;
    setPrompter(&recording);
    auto info = makeRef<ImageInfo>((dir / "bad.cdsk").string(), "bad");
    EXPECT_FALSE(info->CreateSource()->Open(false));
    // Removed before the assertions, so a failing ASSERT cannot leave the global prompter pointing
    // at this local object.
    setPrompter(nullptr);
    ASSERT_EQ(recording.texts.size(), 1u) << c.what;
    EXPECT_NE(recording.texts[0].find("check " + std::to_string(c.check) + " failed"), std::string::npos)
        << c.what << ": " << recording.texts[0];
  }
  ResultCode error = 0;
  // A missing file fails with code 2, not with the damaged-image code.
  EXPECT_FALSE(openImage(dir / "absent.cdsk", &error));
  EXPECT_EQ(error, 2u);
}

// Index entries and blocks that cannot be right fail the reads that reach them with their code;
// the blocks before them stay readable.
TEST(CompressedImage, DamagedEntriesAndBlocksFailTheReadsThatReachThem) {
  // 384 sectors make three blocks of 128; block(k, n) is the first n sectors of block k, at k ×
  // 65536 bytes since sectors are 512.
  const Bytes content = mixedContent(384, 512);
  auto block = [&](std::uint32_t k, std::uint32_t sectors) {
    return slice(content, std::size_t{k} * 65536, std::size_t{sectors} * 512);
  };
  auto packed = [](const Bytes& raw) {
    uLongf length = compressBound(raw.size());
    Bytes out(length);
    compress2(out.data(), &length, raw.data(), raw.size(), 6);
    out.resize(length);
    return out;
  };
  const std::vector<Bytes> good = {test::storedBlock(block(0, 128)), test::storedBlock(block(1, 128)),
                                   test::storedBlock(block(2, 128))};
  struct Case {
    const char* what;
    Bytes image;
    std::uint64_t badSector;
    ResultCode code;
  };
  auto withBlock = [&](std::size_t k, Bytes stored) {
    std::vector<Bytes> blocks = good;
    blocks[k] = std::move(stored);
    return test::compressedImageOfBlocks(384, 512, blocks);
  };
  const Bytes goodImage = test::compressedImageOfBlocks(384, 512, good);
  // entry(k) reads index entry k of the good image at 256 + 4k; withEntries overwrites the chosen
  // entries and leaves the blocks in place.
  auto entry = [&](std::size_t k) { return le32(goodImage.data() + 256 + 4 * k); };
  auto withEntries = [&](std::initializer_list<std::pair<std::size_t, std::uint32_t>> entries) {
    Bytes image = goodImage;
    for (const auto& [k, value] : entries) putLe32(image.data() + 256 + 4 * k, value);
    return image;
  };
  Bytes corrupt = good[2];
  // One byte in the middle of block 2's stored bytes is flipped.
  corrupt[corrupt.size() / 2] ^= 0x55;
  const auto fileSize = static_cast<std::uint32_t>(goodImage.size());
  // Entry 3 is the end of block 2; entry(2) + 70000 makes that block longer than 65536 bytes.
  // Zeroing entries 2 and 3 makes block 1 end before it starts, so its first sector, 128, fails.
  const Case cases[] = {
      {"a block inflating to 127 sectors", withBlock(2, packed(block(2, 127))), 256, rc::ImageBlockWrongLength},
      {"a block inflating beyond 128 sectors", withBlock(2, packed(slice(content, 0, 129 * 512))), 256,
       rc::ImageBlockWrongLength},
      {"a corrupt zlib stream", withBlock(2, corrupt), 300, rc::ImageBlockWrongLength},
      {"the end entry past the file", withEntries({{3, fileSize + 100}}), 256, rc::ImageDamaged},
      {"a block longer than 128 sectors", withEntries({{3, entry(2) + 70000}}), 256, rc::ImageDamaged},
      {"a block starting past the file", withEntries({{2, fileSize + 10}, {3, fileSize + 20}}), 256,
       rc::ImageDamaged},
      {"an index never written", withEntries({{2, 0}, {3, 0}}), 128, rc::ImageDamaged},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    test::writeFile(dir / "bad.cdsk", c.image);
    Ref<SectorSource> source = openImage(dir / "bad.cdsk");
    ASSERT_TRUE(source) << c.what;
    ResultCode error = 0;
    // Block 0's entries are untouched in every case, so it still reads whole.
    EXPECT_EQ(readSectors(*source, 0, 128, 9, error), block(0, 128)) << c.what;
    EXPECT_EQ(readSectors(*source, c.badSector, 1, 9, error).size(), 0u) << c.what;
    EXPECT_EQ(error, c.code) << c.what;
    // A run that reaches the bad block delivers nothing.
    EXPECT_EQ(readSectors(*source, c.badSector - 1, 2, 9, error).size(), 0u) << c.what;
    EXPECT_EQ(error, c.code) << c.what;
  }
  // A block that starts inside the header or the index.
  test::writeFile(dir / "bad.cdsk", withEntries({{0, 100}}));
  Ref<SectorSource> source = openImage(dir / "bad.cdsk");
  // The open still succeeds: this entry is reported only by the read that reaches it.
  ASSERT_TRUE(source);
  ResultCode error = 0;
  EXPECT_EQ(readSectors(*source, 0, 1, 9, error).size(), 0u);
  EXPECT_EQ(error, rc::ImageDamaged);
}

}  // namespace
}  // namespace bravik
