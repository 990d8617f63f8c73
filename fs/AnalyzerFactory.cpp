/*
 * Keeps a lock-guarded table from file-system kind to analyser maker, filled once with the
 * built-in analysers before any lookup or registration, and uses it to build and open the analyser
 * for a volume. createAnalyser opens the volume's source and takes the kind from the volume's
 * hint, else from detectKind's look at the boot sector. If neither gives a kind, drive A: gets a
 * synthesised diskette boot sector. It then runs the registered maker and the analyser's open,
 * closing the source whenever it gives up. installAnalyserAdmissionProbe routes partition
 * admission and the MFT record test through this path.
 */
#include "fs/AnalyzerFactory.h"

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "fs/fat/FatAnalyzer.h"
#include "fs/hfs/HfsAnalyzer.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "fs/raw/RawAnalyzer.h"
#include "base/Endian.h"
#include "io/VolumeInfo.h"
#include "partitions/AdmissionProbe.h"
#include "partitions/MftRecordTest.h"
#include "partitions/PartitionInfo.h"

namespace bravik {

namespace {

std::mutex makersLock;
// The table is a function-local static, so it exists from its first call; every read or write of
// it holds makersLock.
std::map<std::uint32_t, AnalyserMaker>& makers() {
  static std::map<std::uint32_t, AnalyserMaker> table;
  return table;
}

// The analysers this build has, one line each (`table[kind] = [] { return ...; };`), registered
// once before the first lookup.
void registerBuiltInAnalysers() {
  static std::once_flag once;
  // call_once adds the built-in entries exactly once, even when several threads arrive first.
  // Because registerAnalyser calls this before it writes, a later registration for a built-in kind
  // replaces that maker and is never overwritten by it.
  std::call_once(once, [] {
    std::lock_guard<std::mutex> hold(makersLock);
    [[maybe_unused]] auto& table = makers();
    table[FsFat] = [] { return std::make_unique<FatAnalyzer>(); };
    table[FsNtfs] = [] { return std::make_unique<NtfsAnalyzer>(); };
    table[FsHfs] = [] { return std::make_unique<HfsAnalyzer>(); };
    table[FsRaw] = [] { return std::make_unique<RawAnalyzer>(); };
  });
}

bool fatAt(const std::uint8_t* p) {
  // Compares case-insensitively, so "FAT" and "fat" both match; p must point at three readable
  // bytes.
  return std::tolower(p[0]) == 'f' && std::tolower(p[1]) == 'a' && std::tolower(p[2]) == 't';
}

}  // namespace

void registerAnalyser(std::uint32_t kind, AnalyserMaker maker) {
  registerBuiltInAnalysers();
  std::lock_guard<std::mutex> hold(makersLock);
  makers()[kind] = std::move(maker);
}

bool analyserRegistered(std::uint32_t kind) {
  registerBuiltInAnalysers();
  std::lock_guard<std::mutex> hold(makersLock);
  const auto it = makers().find(kind);
  return it != makers().end() && it->second;
}

std::uint32_t detectKind(SectorSource& source) {
  std::uint8_t sector[512] = {};
  // With a boot copy, sector 0 comes from the copy and the source is not read. The search also
  // stops before sector 2, so an HFS volume with a replacement boot sector comes back unknown.
  const std::uint8_t* copy = source.BootCopy();
  ResultCode error = 0;
  if (copy)
    std::memcpy(sector, copy, sizeof sector);
  else if (source.Read(0, sector, sizeof sector, error, 1, 9, true) != 1)
    return FsUnknown;
  // NTFS is tested first, so a sector that says NTFS at offset 3 and also has "fat" at 54 or 82 is
  // still NTFS.
  if (std::memcmp(sector + 3, "NTFS", 4) == 0) return FsNtfs;
  // Offsets 54 and 82 are where FAT12/16 and FAT32 boot sectors keep their file-system type text.
  if (fatAt(sector + 54) || fatAt(sector + 82)) return FsFat;
  if (std::memcmp(sector + 3, "QXAW", 4) == 0) return FsRaw;
  if (copy) return FsUnknown;
  if (source.Read(2, sector, sizeof sector, error, 1, 9, true) != 1) return FsUnknown;
  const std::uint16_t signature = le16(sector);
  // The first little-endian word of sector 2 is compared with three fixed values.
  if (signature == 0x2B48 || signature == 0x5848 || signature == 0x4442) return FsHfs;
  return FsUnknown;
}

BootSector disketteBootSector() {
  // The braces value-initialise the array, so every byte not set below stays zero.
  BootSector s{};
  s[0] = 0xEB;
  s[1] = 0x3C;
  s[2] = 0x90;
  std::memcpy(s.data() + 3, "MSDOS5.0", 8);
  putLe16(s.data() + 11, 512);  // bytes per sector
  s[13] = 1;                    // sectors per cluster
  putLe16(s.data() + 14, 1);    // reserved sectors
  s[16] = 2;                    // FATs
  putLe16(s.data() + 17, 224);  // root entries
  // 2880 sectors of 512 bytes give 1,474,560 bytes.
  putLe16(s.data() + 19, 2880); // sectors
  s[21] = 0xF0;                 // media
  putLe16(s.data() + 22, 9);    // sectors per FAT
  putLe16(s.data() + 24, 18);   // sectors per track
  putLe16(s.data() + 26, 2);    // heads
  putLe32(s.data() + 28, 0);    // hidden sectors
  std::memcpy(s.data() + 54, "FAT12   ", 8);
  putLe16(s.data() + 510, 0xAA55);
  return s;
}

std::unique_ptr<FsAnalyzer> createAnalyser(SourceInfo& volume, bool quiet, OperationReport* report) {
  Ref<SectorSource> source = volume.CreateSource();
  if (!source || !source->Open(quiet)) return nullptr;
  std::uint32_t kind = volume.FileSystemHint();
  if (kind == FsUnknown) kind = detectKind(*source);
  if (kind == FsUnknown) {
    // Only a Volume-kind source lettered A gets the fallback. The cast relies on such a SourceInfo
    // being a VolumeInfo.
    if (volume.Kind() == SourceKind::Volume && volume.DriveLetter() == 'A') {
      static_cast<VolumeInfo&>(volume).setBootCopy(disketteBootSector());
      kind = FsFat;
    } else {
      if (!quiet)
        prompter().messageBox(resourceText(TextId::FileSystemNotSupported), resourceText(TextId::ProgramName), MessageIcon::Error,
                              MessageButtons::Ok);
      source->Close();
      return nullptr;
    }
  }
  // The maker is copied out under the lock and called after it is released. A maker that registers
  // or looks up kinds therefore does not block on the non-recursive makersLock.
  AnalyserMaker maker;
  registerBuiltInAnalysers();
  {
    std::lock_guard<std::mutex> hold(makersLock);
    const auto it = makers().find(kind);
    if (it != makers().end()) maker = it->second;
  }
  // A kind registered with an empty function counts as missing, like an unregistered one.
  std::unique_ptr<FsAnalyzer> analyser = maker ? maker() : nullptr;
  if (!analyser || !analyser->open(source, quiet, report)) {
    source->Close();
    return nullptr;
  }
  return analyser;
}

void installAnalyserAdmissionProbe() {
  setAdmissionProbe([](PartitionInfo& candidate, std::uint32_t& qualityBits) {
    // Cleared first so every return leaves a defined value. A kind with no analyser is admitted. A
    // quiet createAnalyser shows no message box, and its refusal drops the candidate.
    qualityBits = 0;
    if (!analyserRegistered(candidate.fsKind())) return true;
    std::unique_ptr<FsAnalyzer> analyser = createAnalyser(candidate, true, nullptr);
    if (!analyser) return false;
    qualityBits = analyser->checkVolume();
    return true;
  });
  // The partition search asks the NTFS record reader whether a "FILE" sector is the MFT's own.
  setMftRecordTest([](const std::uint8_t* record, std::size_t available, std::uint32_t diskSectorSize) {
    const MftRecordClues clues = recognizeMftRecord(record, available, diskSectorSize);
    return MftRecordFacts{clues.recognised, clues.sectorSize, clues.clusterSize, clues.mftLcn};
  });
}

}  // namespace bravik
