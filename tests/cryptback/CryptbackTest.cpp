// cryptback: the backup reader on backups put together field by field (whole, cut at every
// length, with damaged segment lengths), the program's usage and its refusal of a destination
// that is not an efs_raw mount, and a round trip on an NTFS volume that the test makes and
// mounts with ntfs-3g's efs_raw: the restored file reads back as the backup's raw data and its
// $EFS attribute.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "cryptback/EfsBackup.h"
#include "tests/cryptback/BackupBytes.h"
#include "tests/support/Fixtures.h"

namespace bravik::cryptback {
namespace {

using test::backupOf;
using test::metadataOf;
using test::storedData;

bool parse(const std::vector<std::uint8_t>& bytes, EfsBackup& backup, std::string& error) {
  return parseEfsBackup(bytes.size(), [&](std::uint64_t at, void* out, std::size_t n) {
    std::memcpy(out, bytes.data() + at, n);
    return true;
  }, backup, error);
}

TEST(EfsBackup, ReadsTheKeysAndTheSegmentsOfABackup) {
  const auto stored = storedData(0x20000);
  const auto bytes = backupOf(stored, 0x10000 + 1000, metadataOf(96));
  EfsBackup backup;
  std::string error;
  ASSERT_TRUE(parse(bytes, backup, error)) << error;
  EXPECT_EQ(backup.metadata, metadataOf(96));
  ASSERT_EQ(backup.streams.size(), 1u);
  EXPECT_TRUE(backup.streams[0].name.empty());
  EXPECT_EQ(backup.streams[0].size, 0x10000u + 1000);
  EXPECT_EQ(backup.streams[0].padded, 0x10000u + 1024);
  ASSERT_EQ(backup.streams[0].segments.size(), 2u);
  EXPECT_EQ(std::memcmp(bytes.data() + backup.streams[0].segments[1].at, stored.data() + 0x10000, 1024), 0);
}

TEST(EfsBackup, RefusesCutAndDamagedBackups) {
  const auto stored = storedData(0x20000);
  const auto whole = backupOf(stored, 0x10000 + 1000, metadataOf(96));
  EfsBackup backup;
  std::string error;
  // Cut anywhere but at a block's end: refused, never read beyond the end.
  const std::size_t blockEnds[] = {50 + 112, 50 + 112 + 42 + 470 + 0x10000};  // the keys; the first segment
  for (std::size_t cut = 1; cut < whole.size(); cut += 7) {
    if (cut == blockEnds[0] || cut == blockEnds[1]) continue;
    std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(parse(part, backup, error)) << cut;
  }
  struct Damage {
    std::size_t at;  // offset of a 32-bit field
    std::uint32_t value;
  } damages[] = {
      {0, 0x200},                         // header version
      {50, 1000},                         // key block length
      {50 + 112 + 42, 0x7FFFFFFF},        // first segment length
      {50 + 112 + 42 + 44, 0x10200},      // first segment padded size
      {50 + 112 + 42 + 28, 0x20000},      // first segment data size
  };
  for (const Damage& d : damages) {
    auto bad = whole;
    for (int i = 0; i < 4; ++i) bad[d.at + i] = static_cast<std::uint8_t>(d.value >> (8 * i));
    EXPECT_FALSE(parse(bad, backup, error)) << d.at;
  }
}

std::string cryptback() { return std::string(BRAVIK_BIN_DIR) + "/cryptback"; }

TEST(CryptbackProgram, PrintsUsageAndStopsOnADestinationThatIsNotEfsRaw) {
  const auto usage = test::commandOutput(cryptback() + " only-one");
  const std::string text(usage.begin(), usage.end());
  EXPECT_NE(text.find("Usage: cryptback <source.$efs> <destination>\n"
                      "   or: cryptback [/R] <source folder> <destination folder>\n"
                      "         /R - Performs operation on specified folder and all subfolders.\n"),
            std::string::npos) << text;

  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "bk" / "sub");
  const auto stored = storedData(4096);
  const auto bytes = backupOf(stored, 1000, metadataOf(96));
  std::ofstream(dir.path() / "bk" / "sub" / "a.doc.$efs", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::ofstream(dir.path() / "bk" / "b.txt.$efs", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const auto out = test::commandOutput(cryptback() + " r '" + (dir.path() / "bk").string() + "' '" +
                                       (dir.path() / "out").string() + "' < /dev/null");
  const std::string result(out.begin(), out.end());
  EXPECT_NE(result.find("/bk/b.txt.$efs --> " + (dir.path() / "out" / "b.txt").string() + "\nNot NTFS+EFS disk\n"),
            std::string::npos) << result;
  EXPECT_EQ(result.find("a.doc"), std::string::npos) << "the run stops at the first file";
}

TEST(CryptbackProgram, RestoresABackupOnAnEfsRawMount) {
  if (geteuid() != 0 || std::system("command -v ntfs-3g mkntfs > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs root, ntfs-3g and mkntfs to make and mount an NTFS volume";
  test::TempDir dir;
  const std::string image = (dir.path() / "ntfs.img").string(), mount = (dir.path() / "mnt").string();
  std::filesystem::create_directories(mount);
  ASSERT_EQ(std::system(("truncate -s 8M '" + image + "' && mkntfs -F -q -f '" + image + "' > /dev/null 2>&1").c_str()), 0);
  if (std::system(("ntfs-3g -o efs_raw '" + image + "' '" + mount + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "FUSE is not available here: ntfs-3g cannot mount";
  const auto stored = storedData(0x20000);
  const std::uint32_t size = 0x10000 + 1000;
  const auto metadata = metadataOf(96);
  const auto bytes = backupOf(stored, size, metadata);
  const std::string backup = (dir.path() / "x.doc.$efs").string();
  std::ofstream(backup, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string target = mount + "/deep/x.doc";
  const auto out = test::commandOutput(cryptback() + " '" + backup + "' '" + target + "' < /dev/null");
  const std::string text(out.begin(), out.end());
  EXPECT_EQ(text.find("rror"), std::string::npos) << text;
  // Read back through the same mount: the raw data, then two bytes of padding length.
  const std::vector<std::uint8_t> raw = test::readFile(target);
  ASSERT_EQ(raw.size(), 0x10000u + 1024 + 2) << text;
  EXPECT_EQ(std::memcmp(raw.data(), stored.data(), 0x10000 + 1024), 0);
  EXPECT_EQ(raw[raw.size() - 2], 24);
  EXPECT_EQ(raw[raw.size() - 1], 0);
  std::vector<std::uint8_t> info(4096);
  const ssize_t got = getxattr(target.c_str(), "user.ntfs.efsinfo", info.data(), info.size());
  info.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  EXPECT_EQ(info, metadata);
  std::system(("umount '" + mount + "'").c_str());
}

}  // namespace
}  // namespace bravik::cryptback
