// The whole way of an encrypted file: the encrypted files of the ntfs-efs fixture are recovered
// by the NTFS analyser as ".$efs" backups, restored by the cryptback program onto a fresh efs_raw
// mount, and read back through that mount. Raw data and $EFS attribute must equal what an efs_raw
// mount of the fixture itself reads (ntfs-3g's view of the original volume, none of our code).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fs/ntfs/NtfsAnalyzer.h"
#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "tests/cryptback/EfsRawMount.h"
#include "tests/fs/ntfs/MemoryVolume.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRecordBytes = 1024;
const char* const kEncryptedFiles[] = {"small.txt", "large.bin", "one.txt", "empty.txt", "Secret/plan.doc"};

struct Original {
  std::uint64_t record = 0;
  std::uint64_t size = 0;  // the file's size as NTFS keeps it
  std::vector<std::uint8_t> raw;
  std::vector<std::uint8_t> efsInfo;
};

TEST(CryptbackRoundTrip, RecoveredEncryptedFilesAreRestoredAsTheOriginalsWere) {
  ASSERT_TRUE(resources().load());
  TempDir dir;
  const fs::path image = unpackFixture("ntfs-efs", dir);
  ASSERT_FALSE(image.empty());
  EfsRawMount fixture(dir.path(), "original", image);
  if (!fixture.mounted()) GTEST_SKIP() << fixture.whyNot();

  std::vector<Original> originals;
  for (const char* name : kEncryptedFiles) {
    Original o;
    struct stat st{};
    ASSERT_EQ(stat((fixture.path() / name).c_str(), &st), 0) << name;
    o.record = st.st_ino;  // ntfs-3g gives the file record's number
    o.raw = readFile(fixture.path() / name);
    o.efsInfo = extendedAttribute(fixture.path() / name, "user.ntfs.efsinfo");
    ASSERT_FALSE(o.efsInfo.empty()) << name << " is not encrypted";
    // efs_raw reads the data up to its last 512-byte block's end and two bytes of padding count.
    o.size = o.raw.empty() ? 0 : o.raw.size() - 2 - (o.raw[o.raw.size() - 2] | (o.raw[o.raw.size() - 1] << 8));
    originals.push_back(std::move(o));
  }

  auto volume = makeRef<MemoryVolumeInfo>(readFile(image));
  volume->kind = SourceKind::Image;
  NtfsAnalyzer analyser;
  OperationReport report;
  ASSERT_TRUE(analyser.open(volume->CreateSource(), true, &report)) << report.text();
  fs::create_directories(dir / "bk/Secret");
  for (std::size_t i = 0; i < originals.size(); ++i) {
    const DataLocation location(AnalyserLocation1, static_cast<std::int64_t>(originals[i].record * kRecordBytes));
    const fs::path output = dir / ("bk/" + std::string(kEncryptedFiles[i]));
    ASSERT_TRUE(analyser.recoverFile(location, originals[i].size, output.string(), false, nullptr, &report))
        << kEncryptedFiles[i] << "\n" << report.text();
    ASSERT_TRUE(fs::exists(output.string() + ".$efs")) << kEncryptedFiles[i];
  }

  EfsRawMount target(dir.path());
  if (!target.mounted()) GTEST_SKIP() << target.whyNot();
  const auto out = commandOutput(binDir().string() + "/cryptback r '" + (dir / "bk").string() + "' '" +
                                 (target.path() / "restored").string() + "' < /dev/null");
  const std::string text(out.begin(), out.end());
  EXPECT_EQ(text.find("rror"), std::string::npos) << text;
  for (std::size_t i = 0; i < originals.size(); ++i) {
    const fs::path restored = target.path() / "restored" / kEncryptedFiles[i];
    EXPECT_EQ(readFile(restored), originals[i].raw) << kEncryptedFiles[i] << "\n" << text;
    EXPECT_EQ(extendedAttribute(restored, "user.ntfs.efsinfo"), originals[i].efsInfo) << kEncryptedFiles[i];
  }
}

}  // namespace
}  // namespace bravik::test
