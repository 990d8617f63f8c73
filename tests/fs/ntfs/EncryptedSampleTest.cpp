// Encrypted files on volumes made by mkntfs and ntfs-3g: the record of a fragmented file of the
// ntfs-files fixture gets key metadata ($LOGGED_UTILITY_STREAM) by hand, and its raw stream must
// carry the clusters The Sleuth Kit's icat reads for it; the encrypted files of the ntfs-efs
// fixture, whose key metadata lies in extension records behind attribute lists, are recovered as
// backups holding the key attribute and the clusters (with the last block's padding) icat reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "services/ResourceLibrary.h"
#include "base/Endian.h"
#include "tests/fs/ntfs/ExpectedRawStream.h"
#include "tests/fs/ntfs/NtfsTestVolume.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

// Fragments/frag-a.bin: 98304 bytes in 23 runs.
constexpr std::uint32_t kFragRecord = 71;
constexpr std::uint32_t kFragSize = 98304;
constexpr std::uint32_t kRecordBytes = 1024;
constexpr std::uint32_t kStride = 512;

// What icat reads of `record` (`attribute`: "-TYPE" for an attribute other than the data).
std::vector<std::uint8_t> icat(const std::filesystem::path& image, std::uint32_t record, const std::string& attribute = "") {
  const std::string command = "icat '" + image.string() + "' " + std::to_string(record) + attribute + " 2>/dev/null";
  return test::commandOutput(command);
}

// The offset of the in-use record numbered `number`, or 0.
std::size_t findRecord(const std::vector<std::uint8_t>& image, std::uint32_t number) {
  for (std::size_t at = 0; at + kRecordBytes <= image.size(); at += kRecordBytes)
    if (std::memcmp(image.data() + at, "FILE", 4) == 0 && le32(image.data() + at + 0x2C) == number &&
        (le16(image.data() + at + 0x16) & 1) != 0)
      return at;
  return 0;
}

// Adds a resident attribute 0x100 named "$EFS" holding `value` at the end of the record at `at`,
// undoing and redoing the update sequence around the change.
bool addKeyMetadata(std::vector<std::uint8_t>& image, std::size_t at, const std::vector<std::uint8_t>& value) {
  std::uint8_t* record = image.data() + at;
  const std::uint16_t usa = le16(record + 4), usaCount = le16(record + 6);
  for (std::uint16_t i = 1; i < usaCount; ++i) std::memcpy(record + i * kStride - 2, record + usa + 2 * i, 2);
  std::uint32_t end = le16(record + 0x14);
  while (le32(record + end) != 0xFFFFFFFF) end += le32(record + end + 4);
  const auto length = static_cast<std::uint32_t>((0x20 + value.size() + 7) / 8 * 8);
  if (end + length + 8 > kRecordBytes) return false;
  std::uint8_t* a = record + end;
  std::memset(a, 0, length + 8);
  putLe32(a, 0x100);
  putLe32(a + 4, length);
  a[9] = 4;                // name length
  putLe16(a + 10, 0x18);   // name offset
  putLe16(a + 14, 0x20);   // attribute id
  putLe32(a + 16, static_cast<std::uint32_t>(value.size()));
  putLe16(a + 20, 0x20);   // value offset
  for (int i = 0; i < 4; ++i) a[0x18 + 2 * i] = static_cast<std::uint8_t>("$EFS"[i]);
  std::memcpy(a + 0x20, value.data(), value.size());
  putLe32(a + length, 0xFFFFFFFF);
  putLe32(record + 0x18, end + length + 8);
  for (std::uint16_t i = 1; i < usaCount; ++i) {
    std::memcpy(record + usa + 2 * i, record + i * kStride - 2, 2);
    std::memcpy(record + i * kStride - 2, record + usa, 2);
  }
  return true;
}

TEST(EncryptedSample, FragmentedFileCarriesTheClustersIcatReads) {
  if (std::system("command -v icat > /dev/null 2>&1") != 0) GTEST_SKIP() << "The Sleuth Kit is not installed";
  ASSERT_TRUE(resources().load());
  test::TempDir dir;
  const std::filesystem::path image = test::unpackFixture("ntfs-files", dir);
  ASSERT_FALSE(image.empty());
  const std::vector<std::uint8_t> data = icat(image, kFragRecord);
  ASSERT_EQ(data.size(), kFragSize);

  std::vector<std::uint8_t> bytes = test::readFile(image);
  const std::size_t at = findRecord(bytes, kFragRecord);
  ASSERT_NE(at, 0u);
  std::vector<std::uint8_t> metadata(180);
  for (std::size_t i = 0; i < metadata.size(); ++i) metadata[i] = static_cast<std::uint8_t>(0xE0 ^ i);
  ASSERT_TRUE(addKeyMetadata(bytes, at, metadata));
  auto v = test::openVolume(std::move(bytes));
  ASSERT_TRUE(v);

  OperationReport report;
  const DataLocation location(AnalyserLocation1, std::int64_t{kFragRecord} * kRecordBytes);
  ASSERT_TRUE(v->analyser->recoverFile(location, kFragSize, (dir / "frag").string(), false, nullptr, &report))
      << report.text();
  EXPECT_EQ(std::filesystem::file_size(dir / "frag"), 0u);
  test::ExpectedRawStream e;
  e.keyBlocks(metadata);
  e.streamHeader(u"");
  // 98304 = 65536 + 32768, and 32768 is 2^15.
  e.segment(0, 470, 65536, 65536, 16, data);
  e.segment(65536, 512, 32768, 32768, 15, data);
  EXPECT_EQ(test::readFile(dir / "frag.$efs"), e.bytes);
}

// The block-size exponent a raw stream's segment of `data` bytes records.
std::uint32_t segmentExponent(std::uint32_t data) {
  for (std::uint32_t k = 11; k <= 15; ++k)
    if ((1u << k) - 512 >= data || (1u << k) == data) return k;
  return 16;
}

TEST(EncryptedSample, KeyMetadataBehindAnAttributeListMakesABackup) {
  if (std::system("command -v icat ifind > /dev/null 2>&1") != 0) GTEST_SKIP() << "The Sleuth Kit is not installed";
  ASSERT_TRUE(resources().load());
  test::TempDir dir;
  const std::filesystem::path image = test::unpackFixture("ntfs-efs", dir);
  ASSERT_FALSE(image.empty());
  auto v = test::openVolume(test::readFile(image));
  ASSERT_TRUE(v);
  const struct {
    const char* path;
    std::uint32_t size;
  } files[] = {{"small.txt", 300}, {"large.bin", 70000}, {"one.txt", 1}, {"empty.txt", 0}, {"Secret/plan.doc", 5000}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    const auto found = test::commandOutput("ifind -n '" + std::string(f.path) + "' '" + image.string() + "'");
    const std::uint32_t record = static_cast<std::uint32_t>(std::stoul(std::string(found.begin(), found.end())));
    // The key attribute (type 256) as icat reads it, and the data with the slack of its clusters.
    const auto metadata = icat(image, record, "-256");
    const auto stored = test::commandOutput("icat -s '" + image.string() + "' " + std::to_string(record));
    ASSERT_FALSE(metadata.empty());
    test::ExpectedRawStream e;
    e.keyBlocks(metadata);
    if (f.size != 0) e.streamHeader(u"");
    for (std::uint32_t offset = 0; offset < f.size; offset += 65536) {
      const std::uint32_t data = std::min<std::uint32_t>(65536, f.size - offset);
      e.segment(offset, offset == 0 ? 470 : 512, data, (data + 511) / 512 * 512, segmentExponent(data), stored);
    }
    OperationReport report;
    const std::string output = (dir / "out").string();
    const DataLocation location(AnalyserLocation1, std::int64_t{record} * kRecordBytes);
    ASSERT_TRUE(v->analyser->recoverFile(location, f.size, output, false, nullptr, &report)) << report.text();
    EXPECT_EQ(test::readFile(output + ".$efs"), e.bytes);
    EXPECT_EQ(std::filesystem::file_size(output), 0u) << "the plain output stays empty";
  }
}

}  // namespace
}  // namespace bravik
