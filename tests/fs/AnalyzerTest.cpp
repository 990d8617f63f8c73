/*
 * Tests how the file system layer picks and builds analysers, and how an analyser reads data. Disk
 * images are written to temporary files with DiskImageBuilder and then opened as sector sources.
 * The tests check which boot sector signature wins, how the factory uses registered analysers, the
 * prompter and the diskette case, and how partition admission goes through a probe. They also
 * cover windowed sector reads, run-list reads and file writes that remove their output on failure,
 * and chance estimates stored on folder entries. FactoryTest resets the global registrations it
 * changes so one test cannot affect the next.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/HeadlessPrompter.h"
#include "services/ResourceLibrary.h"
#include "fs/AnalyzerFactory.h"
#include "fs/ChanceRequest.h"
#include "fs/TreeLock.h"
#include "base/Endian.h"
#include "io/ImageInfo.h"
#include "io/VolumeInfo.h"
#include "partitions/AdmissionProbe.h"
#include "partitions/DiskInfo.h"
#include "partitions/PartitionTableScan.h"
#include "platform/DiskNamespace.h"
#include "platform/VolumeNamespace.h"
#include "tests/support/DiskImageBuilder.h"
#include "tests/support/FaultyDevice.h"
#include "tests/support/StoppingProgress.h"
#include "tests/support/StubAnalyzer.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

using test::StubAnalyzer;

// Writes the built image under `dir` and returns its path, which later opens through ImageInfo or
// attaches as a disk image.
std::string imagePath(const test::TempDir& dir, const test::DiskImageBuilder& image, const char* name) {
  const auto path = (dir / name).string();
  image.writeTo(path);
  return path;
}

// Opens the image through ImageInfo as a sector source; the open's result is checked, so a failed
// open is reported here and not later.
Ref<SectorSource> openImage(const std::string& path) {
  auto info = makeRef<ImageInfo>(path, path);
  Ref<SectorSource> source = info->CreateSource();
  EXPECT_TRUE(source->Open(true));
  return source;
}

// Each case marks a four-sector image with one signature. The first case places a FAT label next
// to an NTFS boot sector to show NTFS is tested first; HFS signatures are read from sector 2.
TEST(DetectKind, BootSectorsAreTestedInOrder) {
  test::TempDir dir;
  struct Case {
    const char* what;
    std::function<void(test::DiskImageBuilder&)> build;
    std::uint32_t kind;
  } cases[] = {
      {"NTFS and a FAT label: NTFS wins", [](auto& d) { d.ntfsBoot(0, 100); std::memcpy(d.sector(0) + 54, "FAT", 3); }, FsNtfs},
      {"FAT12/16 label", [](auto& d) { d.fatBoot(0, 3000); }, FsFat},
      {"FAT32 label", [](auto& d) { std::memcpy(d.sector(0) + 82, "fat32", 5); }, FsFat},
      {"raw area", [](auto& d) { std::memcpy(d.sector(0) + 3, "QXAW", 4); }, FsRaw},
      {"HFS+ header at sector 2", [](auto& d) { d.hfsPlusHeader(2, 4096, 10); }, FsHfs},
      {"HFSX", [](auto& d) { d.sector(2)[0] = 'H'; d.sector(2)[1] = 'X'; }, FsHfs},
      {"classic HFS", [](auto& d) { d.sector(2)[0] = 'B'; d.sector(2)[1] = 'D'; }, FsHfs},
      {"nothing", [](auto&) {}, FsUnknown},
  };
  for (const auto& c : cases) {
    test::DiskImageBuilder image(4);
    c.build(image);
    Ref<SectorSource> source = openImage(imagePath(dir, image, "volume.img"));
    EXPECT_EQ(detectKind(*source), c.kind) << c.what;
  }
  // A one-sector image, too short to hold sector 2, still gives FsUnknown.
  test::DiskImageBuilder tiny(1);
  Ref<SectorSource> source = openImage(imagePath(dir, tiny, "tiny.img"));
  EXPECT_EQ(detectKind(*source), FsUnknown);
}

class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(resources().load()); }
  // Clears every analyser registration, the prompter, the test volume list, attached disk images
  // and the admission probe, all of which are process-wide state set by the tests below.
  void TearDown() override {
    for (std::uint32_t kind : {FsFat, FsNtfs, FsHfs, FsRaw}) registerAnalyser(kind, nullptr);
    setPrompter(nullptr);
    platform::setVolumesForTests(std::nullopt);
    platform::detachAllDiskImages();
    setAdmissionProbe({});
  }
  test::TempDir dir_;
};

// The second argument of createAnalyser decides whether a refusal is told: with true nothing
// reaches the prompter's stream, and with false the text of resource 61218 appears in it.
TEST_F(FactoryTest, UnknownVolumesAreRefusedAndToldUnlessQuiet) {
  test::DiskImageBuilder image(4);
  auto info = makeRef<ImageInfo>(imagePath(dir_, image, "blank.img"), "blank");
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  HeadlessPrompter headless(out);
  setPrompter(&headless);
  EXPECT_FALSE(createAnalyser(*info, true, nullptr));
  std::fflush(out);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(createAnalyser(*info, false, nullptr));
  std::fclose(out);
  EXPECT_NE(std::string(text, size).find(resourceText(61218)), std::string::npos);
  std::free(text);
  // The resource text must not be empty, because finding an empty string always succeeds and would
  // make the check above pass by itself.
  EXPECT_FALSE(resourceText(61218).empty());
}

TEST_F(FactoryTest, KnownKindsGetTheirAnalyserAndAKindWithoutOneIsRefused) {
  test::DiskImageBuilder image(4);
  image.ntfsBoot(0, 100);
  auto info = makeRef<ImageInfo>(imagePath(dir_, image, "ntfs.img"), "ntfs");
  // A null factory counts as no analyser, so an NTFS volume that is recognised is still refused.
  registerAnalyser(FsNtfs, nullptr);
  EXPECT_FALSE(createAnalyser(*info, true, nullptr)) << "no NTFS analyser registered";
  registerAnalyser(FsNtfs, [] { return std::make_unique<StubAnalyzer>(FsNtfs); });
  auto analyser = createAnalyser(*info, true, nullptr);
  ASSERT_TRUE(analyser);
  EXPECT_EQ(analyser->kind(), static_cast<std::uint32_t>(FsNtfs));
  EXPECT_NE(analyser->source(), nullptr);
}

// A zero-filled 2880-sector medium on drive A has no boot sector, so the factory creates one: a
// 2880-sector total at offset 19, media byte 0xF0 at 21 and the 0xAA55 signature at 510.
TEST_F(FactoryTest, DriveAWithoutABootSectorIsADiskette) {
  test::FaultyDisk floppy;
  floppy.bytes.resize(2880 * 512);
  test::FaultyDeviceScope scope("/dev/fd0", floppy);
  platform::VolumeEntry entry;
  entry.letter = 'A';
  entry.devicePath = "/dev/fd0";
  platform::setVolumesForTests(std::vector<platform::VolumeEntry>{entry});
  registerAnalyser(FsFat, [] { return std::make_unique<StubAnalyzer>(FsFat); });
  auto volume = makeRef<VolumeInfo>('A', "A:", true, 0);
  auto analyser = createAnalyser(*volume, true, nullptr);
  ASSERT_TRUE(analyser);
  ASSERT_TRUE(volume->bootCopy().has_value());
  const BootSector& boot = *volume->bootCopy();
  EXPECT_EQ(le16(boot.data() + 19), 2880u);
  EXPECT_EQ(boot[21], 0xF0);
  EXPECT_EQ(le16(boot.data() + 510), 0xAA55u);
  // Reads of sector 0 through the analyser see the synthesised boot sector.
  std::uint8_t sector[512];
  ResultCode error = 0;
  ASSERT_EQ(analyser->ReadSectors(0, sector, sizeof sector, error, 1, true), 1u);
  EXPECT_EQ(std::memcmp(sector, boot.data(), 512), 0);
  // The extra trailing argument asks for a raw read, which bypasses the created boot sector and
  // returns the zero bytes on the medium.
  ASSERT_EQ(analyser->ReadSectors(0, sector, sizeof sector, error, 1, true, true), 1u);
  EXPECT_EQ(sector[21], 0) << "a raw read sees the medium";
}

// Installs the admission probe so that each partition the table scan finds is checked by its
// kind's analyser. The NTFS partition gets its flags from the stub analyser, and the FAT partition
// has no analyser, so the recogniser's flags stay.
TEST_F(FactoryTest, PartitionAdmissionGoesThroughTheAnalyser) {
  test::DiskImageBuilder image(20000);
  image.entry(0, 0, 0x07, 100).ntfsBoot(100, 4000).entry(0, 1, 0x06, 5000).fatBoot(5000, 5000);
  const auto path = imagePath(dir_, image, "disk.img");
  platform::attachDiskImage(path);
  installAnalyserAdmissionProbe();
  registerAnalyser(FsNtfs, [] { return std::make_unique<StubAnalyzer>(FsNtfs); });
  registerAnalyser(FsFat, nullptr);
  auto disk = makeRef<DiskInfo>(static_cast<std::uint32_t>(platform::physicalDisks().size() - 1), "d");
  Ref<SectorSource> source = disk->CreateSource();
  ASSERT_TRUE(source->Open(true));
  ASSERT_EQ(ScanTables(static_cast<DiskSource&>(*source), *disk, {}), rc::Ok);
  auto found = disk->Found();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->flags(), 0xBu) << "the NTFS volume check's quality bits join the flags";
  EXPECT_EQ(found[1]->flags(), 0x3u) << "no FAT analyser yet: the recogniser's verdict stands";

  // An analyser that refuses its volume drops the partition.
  registerAnalyser(FsFat, [] { return std::unique_ptr<FsAnalyzer>(); });
  registerAnalyser(FsNtfs, [] { return std::make_unique<StubAnalyzer>(FsNtfs, 0, false); });
  disk->ClearFound();
  ASSERT_EQ(ScanTables(static_cast<DiskSource&>(*source), *disk, {}), rc::Ok);
  EXPECT_TRUE(disk->Found().empty());
}

// Each sector is filled with its index plus one, so every output byte shows which sector it came
// from.
TEST(FsAnalyzerReads, WindowRunListsAndTheBootSectorOfHfs) {
  test::TempDir dir;
  test::DiskImageBuilder image(64);
  for (std::uint32_t s = 0; s < 64; ++s) std::memset(image.sector(s), static_cast<int>(s + 1), 512);
  const auto path = imagePath(dir, image, "v.img");
  StubAnalyzer analyser(FsHfs, 2);
  ASSERT_TRUE(analyser.open(openImage(path), true, nullptr));
  analyser.setGeometry(512, 2);

  // The window stands for sectors 10 and 11.
  std::vector<std::uint8_t> cluster(1024, 0xEE);
  // The 0xEE window stands in for sectors 10 and 11, so a three-sector read takes two sectors from
  // the window and sector 12 (value 13) from the image.
  analyser.SetReadWindow(10, cluster.data(), cluster.size());
  std::vector<std::uint8_t> buffer(3 * 512);
  ResultCode error = 0;
  ASSERT_EQ(analyser.ReadSectors(10, buffer.data(), buffer.size(), error, 3, false), 3u);
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_EQ(buffer[512], 0xEE);
  EXPECT_EQ(buffer[1024], 13);
  EXPECT_EQ(analyser.lastRequestedSector(), 10u);
  // A new cluster size drops the window.
  analyser.setGeometry(512, 4);
  ASSERT_EQ(analyser.ReadSectors(10, buffer.data(), buffer.size(), error, 1, false), 1u);
  EXPECT_EQ(buffer[0], 11);
  // A zero count reads nothing and sets the error to kNoSourceOrCount.
  EXPECT_EQ(analyser.ReadSectors(0, buffer.data(), buffer.size(), error, 0, false), 0u);
  EXPECT_EQ(error, kNoSourceOrCount);

  // Content of sectors 20..21 then 5, cut to 1200 bytes; read from offset 500.
  RunList runs;
  runs.add(20, 21);
  runs.add(5);
  std::vector<std::uint8_t> content(1200);
  std::uint32_t got = 0;
  // The content is sectors 20 and 21 (bytes 0–1023) then sector 5 (1024–1199). Offset 500 with
  // length 1000 is cut at 1200, giving 700 bytes: content[12] is byte 512 (sector 21, value 22)
  // and content[524] is byte 1024 (sector 5, value 6).
  ASSERT_TRUE(analyser.readRunList(1200, runs, 500, 1000, content.data(), got));
  EXPECT_EQ(got, 700u);
  EXPECT_EQ(content[0], 21);
  EXPECT_EQ(content[12], 22);
  EXPECT_EQ(content[524], 6);
  // An offset at the content's end gives zero bytes and still succeeds.
  EXPECT_TRUE(analyser.readRunList(1200, runs, 1200, 10, content.data(), got));
  EXPECT_EQ(got, 0u);

  const auto output = (dir / "out.bin").string();
  ASSERT_TRUE(analyser.writeRunListFile(output, 1200, runs, nullptr, nullptr));
  const auto written = test::readFile(output);
  ASSERT_EQ(written.size(), 1200u);
  EXPECT_EQ(written[0], 21);
  EXPECT_EQ(written[1023], 22);
  EXPECT_EQ(written[1199], 6);
  // The three run sectors hold only 1536 bytes, fewer than the 5000 requested, so the write fails.
  EXPECT_FALSE(analyser.writeRunListFile(output, 5000, runs, nullptr, nullptr)) << "runs shorter than the size";
  EXPECT_FALSE(analyser.writeRunListFile((dir / "no" / "such" / "dir").string(), 10, runs, nullptr, nullptr));
}

// A run-list file that does not complete leaves nothing behind and is not recovered.
TEST(FsAnalyzerReads, ARunListFileThatDoesNotCompleteLeavesNoFile) {
  // A 512-sector image with each sector filled with its index plus one, so the last byte of a
  // written file shows which sector it came from.
  test::TempDir dir;
  test::DiskImageBuilder image(512);
  for (std::uint32_t s = 0; s < 512; ++s) std::memset(image.sector(s), static_cast<int>(s + 1), 512);
  StubAnalyzer analyser(FsNtfs);
  ASSERT_TRUE(analyser.open(openImage(imagePath(dir, image, "v.img")), true, nullptr));
  RunList whole;  // three pieces of at most 128 sectors
  whole.add(0, 299);
  RunList past;  // the second run lies past the source's end
  past.add(0, 9);
  past.add(600, 609);
  const struct {
    const char* what;
    const RunList& runs;
    std::uint64_t size;
    bool stop;  // after the first piece
  } cases[] = {
      {"a stop after the first piece", whole, 300 * 512, true},
      {"a run past the source", past, 20 * 512, false},
      {"runs shorter than the size", whole, 301 * 512, false},
  };
  const auto output = (dir / "out.bin").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> stop{false};
    test::StoppingProgress progress(stop);
    // Only the stop case gets a progress object, which can raise `stop`; the other cases fail on
    // their runs or size alone.
    RecoveryControl job{&stop, c.stop ? &progress : nullptr};
    EXPECT_FALSE(analyser.writeRunListFile(output, c.size, c.runs, &job, nullptr));
    // After every failing write the output path must not exist, so a partial file is always
    // removed.
    EXPECT_FALSE(std::filesystem::exists(output));
  }
  // The size is one byte short of all 300 sectors, so the last piece is cut inside sector 299.
  ASSERT_TRUE(analyser.writeRunListFile(output, 300 * 512 - 1, whole, nullptr, nullptr));
  const auto written = test::readFile(output);
  ASSERT_EQ(written.size(), 300u * 512 - 1);
  EXPECT_EQ(written[0], 1);
  EXPECT_EQ(written[300 * 512 - 2], 44) << "sector 299 holds 300, cut to a byte";
}

// File 1's data sits at an analyser location, so its chance comes from the stub analyser and is
// stored on the file. File 2 uses sector runs and gets ChanceFair without a call, which leaves
// chanceCalls at 1. A missing file gives ChanceUnknown and a missing folder gives ChanceNone.
TEST(ChanceRequest, EstimatesComeFromTheChanceAnalyserAndAreStored) {
  FolderMap folders;
  TreeLock lock(false);
  std::mutex chanceLock;
  StubAnalyzer analyser(FsNtfs);
  auto folder = makeRef<FolderItem>(5);
  folder->addFile(1, DataLocation(AnalyserLocation0, 4096), "a", 1, 0, 0, true);
  folder->addFile(2, DataLocation(SectorRuns, 0), "b", 1, 0, 0, true);
  folders.insert(5, folder);
  ChanceRequest request{&folders, &lock, &analyser, &chanceLock, true};
  EXPECT_EQ(requestChance(request, 5, 1), ChancePoor);
  EXPECT_EQ(folder->findFile(1)->chance, ChancePoor);
  EXPECT_EQ(requestChance(request, 5, 2), ChanceFair);
  EXPECT_EQ(requestChance(request, 5, 9), ChanceUnknown);
  EXPECT_EQ(requestChance(request, 6, 1), ChanceNone);
  EXPECT_EQ(analyser.chanceCalls, 1);
  // With showProbability off, or with no chance analyser, the result is ChanceNone even though
  // file 1 already holds ChancePoor.
  request.showProbability = false;
  EXPECT_EQ(requestChance(request, 5, 1), ChanceNone);
  request.showProbability = true;
  request.chanceAnalyser = nullptr;
  EXPECT_EQ(requestChance(request, 5, 1), ChanceNone);
}

}  // namespace
}  // namespace bravik
