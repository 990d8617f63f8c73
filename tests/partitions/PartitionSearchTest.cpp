// The lost-partition search over disks built sector by sector: which hits become partitions,
// which collapse into one, what the search remembers between searches, and cancelling.
#include "partitions/PartitionSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "base/Endian.h"
#include "partitions/AdmissionProbe.h"
#include "partitions/MftRecordTest.h"
#include "partitions/PartitionTableScan.h"
#include "platform/DiskNamespace.h"
#include "tests/support/DiskImageBuilder.h"
#include "tests/support/FaultyDevice.h"

namespace bravik {
namespace {

struct Listed {
  std::uint32_t kind;
  std::uint64_t start;
  std::uint64_t count;
  std::uint32_t flags;
  bool operator==(const Listed&) const = default;
  bool operator<(const Listed& o) const {
    return std::tie(start, kind, count, flags) < std::tie(o.start, o.kind, o.count, o.flags);
  }
};

std::ostream& operator<<(std::ostream& out, const Listed& p) {
  return out << "{kind " << p.kind << ", start " << p.start << ", count " << p.count
             << ", flags " << p.flags << "}";
}

// The quality bit the test's admission probe gives a volume whose structures it "finds".
constexpr std::uint32_t kChecked = 4;

class PartitionSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The analysers' volume check stands in as a list of the starts where a volume really is.
    setAdmissionProbe([this](PartitionInfo& candidate, std::uint32_t& quality) {
      quality = real_.count(candidate.start()) ? kChecked : 0;
      return true;
    });
  }
  void TearDown() override {
    platform::detachAllDiskImages();
    setAdmissionProbe({});
    setMftRecordTest({});
  }

  // Searches [first, last] of `image` (every family by default), the partitions sorted by start.
  std::set<Listed> search(const test::DiskImageBuilder& image, std::uint32_t flags = 0x1F,
                          std::uint64_t first = 0, std::uint64_t last = UINT64_MAX) {
    disk_.bytes = image.bytes();
    state_.reset();  // every search here is a new one
    test::FaultyDeviceScope scope("search-disk", disk_);
    platform::attachDiskImage("search-disk");
    info_ = makeRef<DiskInfo>(static_cast<std::uint32_t>(platform::physicalDisks().size() - 1), "d");
    Ref<SectorSource> source = info_->CreateSource();
    EXPECT_TRUE(source->Open(true));
    PartitionSearchRequest request;
    request.first = first;
    request.last = last;
    request.scanFlags = flags;
    EXPECT_EQ(SearchPartitions(static_cast<DiskSource&>(*source), *info_, request, state_), rc::Ok);
    std::set<Listed> listed;
    for (const auto& p : info_->Found()) {
      const bool inserted = listed.insert({p->fsKind(), p->start(), p->count(), p->flags()}).second;
      EXPECT_TRUE(inserted) << "listed twice: " << p->start();
    }
    return listed;
  }

  std::set<std::uint64_t> real_;
  test::FaultyDisk disk_;
  Ref<DiskInfo> info_;
  SearchState state_;
};

void copySector(test::DiskImageBuilder& image, std::uint64_t from, std::uint64_t to) {
  std::memcpy(image.sector(to), image.sector(from), 512);
}

TEST_F(PartitionSearchTest, EveryLostVolumeIsFoundOnceWithItsStartAndLength) {
  test::DiskImageBuilder image(100000);
  image.entry(0, 0, 0x06, 100).fatBoot(100, 5000);  // still listed in the table
  image.ntfsBoot(6000, 3999).ntfsBoot(9999, 3999);   // deleted entry: boot and backup boot
  image.ntfsBoot(15999, 3999);                       // only the backup is left: starts at 12000
  image.fat32Boot(20000, 70000);
  copySector(image, 20000, 20006);  // its backup boot sector
  image.fatBoot(90001, 5000);       // on no MiB and no cylinder boundary
  image.hfsPlusHeader(95502, 4096, 100);
  copySector(image, 95502, 95500 + 800 - 2);  // the alternate volume header at its end
  real_ = {6000, 12000};

  const std::set<Listed> expected = {
      {FsRaw, 0, 100000, 0},                       // the whole disk
      {FsFat, 100, 5000, kEvidenceInTable | kEvidenceBootSector},
      {FsNtfs, 6000, 3999, kEvidenceBootSector | kChecked},
      {FsNtfs, 12000, 3999, kChecked},
      {FsFat, 20000, 70000, kEvidenceBootSector},
      {FsFat, 90001, 5000, kEvidenceBootSector},
      {FsHfs, 95500, 800, kEvidenceBootSector}};
  EXPECT_EQ(search(image), expected);
}

TEST_F(PartitionSearchTest, OnlySelectedFamiliesAreSearchedFor) {
  test::DiskImageBuilder image(20000);
  image.fatBoot(100, 5000).ntfsBoot(6000, 3999).hfsPlusHeader(12002, 4096, 10);
  real_ = {6000};
  const std::set<Listed> ntfsOnly = {{FsRaw, 0, 20000, 0},
                                     {FsNtfs, 6000, 3999, kEvidenceBootSector | kChecked}};
  EXPECT_EQ(search(image, kScanNtfs), ntfsOnly);
  const std::set<Listed> fat16AndHfs = {{FsRaw, 0, 20000, 0},
                                        {FsFat, 100, 5000, kEvidenceBootSector},
                                        {FsHfs, 12000, 80, kEvidenceBootSector}};
  EXPECT_EQ(search(image, kScanFat16 | kScanHfs), fat16AndHfs);
}

TEST_F(PartitionSearchTest, NtfsBootSectorThatCannotStartAVolumeIsABackupOnly) {
  test::DiskImageBuilder image(10000);
  image.ntfsBoot(9000, 3000);  // 9000 + 3000 lies beyond the disk
  real_ = {6000};
  const std::set<Listed> expected = {{FsRaw, 0, 10000, 0}, {FsNtfs, 6000, 3000, kChecked}};
  EXPECT_EQ(search(image), expected);
  real_.clear();
  EXPECT_EQ(search(image).size(), 1u) << "a volume without its MFT at the hypothetical start is no volume";
}

// A stand-in for the NTFS record reader: a "FILE" sector with 0x42 at offset 100 is the MFT's
// record of a volume of 4 KiB clusters whose MFT starts at cluster 4.
void installMftTest() {
  setMftRecordTest([](const std::uint8_t* record, std::size_t available, std::uint32_t) {
    MftRecordFacts facts;
    if (available < 512 || record[100] != 0x42) return facts;
    facts = {true, 512, 4096, 4};
    return facts;
  });
}

void mftRecord(test::DiskImageBuilder& image, std::uint64_t at) {
  std::memcpy(image.sector(at), "FILE", 4);
  image.sector(at)[100] = 0x42;
}

TEST_F(PartitionSearchTest, MftRecordGivesAVolumeThatItsBackupBootSectorThenProves) {
  installMftTest();
  test::DiskImageBuilder image(20000);
  // The volume at 5000 whose boot sector was overwritten: its MFT's record at cluster 4 and the
  // mirror's copy of it at cluster 2, which reads as a volume 16 sectors earlier (whose MFT the
  // volume check finds as well, as it reads the same records).
  mftRecord(image, 5016);
  mftRecord(image, 5032);
  real_ = {5000, 4984};
  const std::set<Listed> guessed = {
      {FsRaw, 0, 20000, 0}, {FsNtfs, 4984, 15016, kChecked}, {FsNtfs, 5000, 15000, kChecked}};
  EXPECT_EQ(search(image), guessed) << "without a boot sector the volume reaches the disk's end";

  image.ntfsBoot(8999, 3999);  // its backup boot sector, naming the mirror at cluster 2
  const std::set<Listed> proven = {{FsRaw, 0, 20000, 0}, {FsNtfs, 5000, 3999, kChecked}};
  EXPECT_EQ(search(image), proven);
  for (const auto& p : info_->Found()) {
    if (p->fsKind() != FsNtfs) continue;
    EXPECT_EQ(le64(p->bootCopy().data() + 0x28), 3999u) << "the boot sector that proved it";
  }
}

TEST_F(PartitionSearchTest, MftRecordsOfAKnownVolumeAndOfItsMirrorAddNothing) {
  installMftTest();
  test::DiskImageBuilder image(20000);
  image.ntfsBoot(5000, 3999, 4, 8, 100);  // MFT at cluster 4, its mirror at cluster 100
  mftRecord(image, 5032);
  mftRecord(image, 5800);
  real_ = {5000, 5768};
  const std::set<Listed> expected = {{FsRaw, 0, 20000, 0},
                                     {FsNtfs, 5000, 3999, kEvidenceBootSector | kChecked}};
  EXPECT_EQ(search(image), expected);
}

TEST_F(PartitionSearchTest, MftRecordsAreIgnoredWhenNtfsIsNotSearchedFor) {
  installMftTest();
  test::DiskImageBuilder image(20000);
  mftRecord(image, 5032);
  real_ = {5000};
  EXPECT_EQ(search(image, kScanFat16).size(), 1u);
}

// A device that notes the sectors each read asks for.
class ReadLog {
 public:
  explicit ReadLog(const test::FaultyDisk& disk) : disk_(disk) {
    platform::setDeviceOpenerForTests([this](const std::string&, ResultCode& error) {
      error = 0;
      return std::make_unique<Device>(*this);
    });
  }
  ~ReadLog() { platform::setDeviceOpenerForTests({}); }
  std::set<std::uint64_t> sectors;

 private:
  struct Device final : platform::ReadOnlyDevice {
    explicit Device(ReadLog& log) : log_(log) {}
    std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size, ResultCode& error) override {
      error = 0;
      const auto& bytes = log_.disk_.bytes;
      if (offset >= bytes.size()) return 0;
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - offset));
      for (std::uint64_t s = offset / 512; s < (offset + n) / 512; ++s) log_.sectors.insert(s);
      std::memcpy(buffer, bytes.data() + offset, n);
      return static_cast<std::int64_t>(n);
    }
    std::uint32_t sectorSize() const override { return 512; }
    std::uint64_t sizeBytes() const override { return log_.disk_.bytes.size(); }
    bool isBlockDevice() const override { return true; }
    ReadLog& log_;
  };
  const test::FaultyDisk& disk_;
};

TEST_F(PartitionSearchTest, ASecondSearchReadsOnlyWhatTheFirstDidNot) {
  test::FaultyDisk blank;
  blank.bytes.assign(8000 * 512, 0);
  platform::attachDiskImage("resume-disk");
  auto disk = makeRef<DiskInfo>(static_cast<std::uint32_t>(platform::physicalDisks().size() - 1), "d");
  SearchState state;
  auto run = [&](std::uint64_t last, std::uint32_t flags) {
    ReadLog log(blank);
    Ref<SectorSource> source = disk->CreateSource();
    EXPECT_TRUE(source->Open(true));
    PartitionSearchRequest request;
    request.last = last;
    request.scanFlags = flags;
    EXPECT_EQ(SearchPartitions(static_cast<DiskSource&>(*source), *disk, request, state), rc::Ok);
    // The MBR and the first entry of an Apple map, which the table walk reads every time.
    log.sectors.erase(0);
    log.sectors.erase(1);
    return log.sectors;
  };
  auto range = [](std::uint64_t first, std::uint64_t last) {
    std::set<std::uint64_t> s;
    for (std::uint64_t i = first; i <= last; ++i) s.insert(i);
    return s;
  };
  EXPECT_EQ(run(1000, 0x1F), range(2, 1000));
  EXPECT_EQ(run(5000, 0x1F), range(1001, 5000));
  EXPECT_EQ(state.scannedStart, 0u);
  EXPECT_EQ(state.scannedEnd, 5001u);
  EXPECT_TRUE(run(5000, 0x1F).empty()) << "nothing left to read";
  EXPECT_EQ(run(3000, 0x1B), range(2, 3000)) << "another selection searches again";
  state.reset();  // a new search
  EXPECT_EQ(run(2000, 0x1B), range(2, 2000));
}

TEST(SearchStateTest, RemembersTheUnionOfTouchingIntervalsElseTheLatest) {
  struct Case {
    std::uint64_t start, end, first, last, wantStart, wantEnd;
  } cases[] = {
      {0, 0, 10, 20, 10, 20},       // nothing remembered yet
      {0, 1001, 0, 5001, 0, 5001},  // the first search continued
      {100, 200, 50, 150, 50, 200}, // starts before, reaches in
      {100, 200, 200, 300, 100, 300},  // touches at the end
      {100, 200, 300, 400, 300, 400},  // apart: the latest
      {100, 200, 20, 50, 20, 50},
      {100, 200, 150, 150, 100, 200},  // read nothing
  };
  for (const Case& c : cases) {
    SearchState state;
    state.scannedStart = c.start;
    state.scannedEnd = c.end;
    state.remember(c.first, c.last);
    EXPECT_EQ(std::pair(state.scannedStart, state.scannedEnd), std::pair(c.wantStart, c.wantEnd))
        << c.start << ".." << c.end << " + " << c.first << ".." << c.last;
  }
}

TEST_F(PartitionSearchTest, ACancelledSearchKeepsWhatItFoundAndWhereItGot) {
  test::DiskImageBuilder image(40000);
  image.fatBoot(100, 5000).fatBoot(30000, 5000);
  disk_.bytes = image.bytes();
  test::FaultyDeviceScope scope("cancel-disk", disk_);
  platform::attachDiskImage("cancel-disk");
  auto disk = makeRef<DiskInfo>(static_cast<std::uint32_t>(platform::physicalDisks().size() - 1), "d");
  Ref<SectorSource> source = disk->CreateSource();
  ASSERT_TRUE(source->Open(true));
  std::atomic<bool> cancel{false};
  std::vector<std::uint64_t> told;
  PartitionSearchRequest request;
  request.last = 39999;
  request.scanFlags = 0x1F;
  request.cancel = &cancel;
  request.target = [&](const Ref<PartitionInfo>& p) {
    told.push_back(p->start());
    if (p->fsKind() == FsFat) cancel.store(true);
  };
  EXPECT_EQ(SearchPartitions(static_cast<DiskSource&>(*source), *disk, request, state_), rc::Ok);
  EXPECT_EQ(told, (std::vector<std::uint64_t>{0, 100}));
  EXPECT_EQ(disk->Found().size(), 2u);
  EXPECT_GT(state_.scannedEnd, 100u);
  EXPECT_LT(state_.scannedEnd, 30000u);
}

TEST_F(PartitionSearchTest, DisksWithSectorsSmallerThan512AreRefused) {
  test::FaultyDisk small;
  small.sectorSize = 256;
  small.bytes.resize(256 * 64);
  test::FaultyDeviceScope scope("tiny-sectors", small);
  platform::attachDiskImage("tiny-sectors");
  auto disk = makeRef<DiskInfo>(static_cast<std::uint32_t>(platform::physicalDisks().size() - 1), "tiny");
  Ref<SectorSource> source = disk->CreateSource();
  ASSERT_TRUE(source->Open(true));
  PartitionSearchRequest request;
  request.last = 63;
  EXPECT_EQ(SearchPartitions(static_cast<DiskSource&>(*source), *disk, request, state_),
            rc::SectorSizeTooSmall);
  EXPECT_TRUE(disk->Found().empty());
}

}  // namespace
}  // namespace bravik
