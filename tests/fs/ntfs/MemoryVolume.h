#pragma once
// A volume held in memory, read through the ordinary sector-source interface, so that the NTFS
// analyser can be driven over hand-built records and over fuzz inputs without files. Chosen
// sectors can fail with a data error; a replacement boot sector may stand in for sector 0.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "io/SectorSource.h"

namespace bravik::test {

class MemoryVolumeInfo;

class MemorySource final : public SectorSource {
 public:
  MemorySource(MemoryVolumeInfo* info, const std::vector<std::uint8_t>* bytes,
               const std::set<std::uint64_t>* bad)
      : info_(info), bytes_(bytes), bad_(bad) {}
  bool Open(bool) override { return true; }
  void Close() override {}
  std::uint32_t Read(std::uint64_t first, void* buffer, std::size_t bufferSize, ResultCode& error,
                     std::uint32_t count, std::uint32_t sectorShift, bool zeroFill) override {
    error = 0;
    const std::size_t sector = std::size_t{1} << sectorShift;
    std::uint32_t done = 0;
    for (; done < count; ++done) {
      const std::uint64_t at = (first + done) * sector;
      if ((done + 1) * sector > bufferSize || at + sector > bytes_->size()) break;
      auto* out = static_cast<std::uint8_t*>(buffer) + done * sector;
      if (bad_->count((first + done) * sector / 512)) {
        if (!zeroFill) {
          error = rc::WinDataError;
          return 0;
        }
        std::memset(out, 0, sector);
        continue;
      }
      std::memcpy(out, bytes_->data() + at, sector);
    }
    return done;
  }
  SourceInfo* Descriptor() const override;
  const std::uint8_t* BootCopy() const override;
  std::uint64_t BlockDeviceNumber() const override { return 0; }

 private:
  MemoryVolumeInfo* info_;
  const std::vector<std::uint8_t>* bytes_;
  const std::set<std::uint64_t>* bad_;
};

class MemoryVolumeInfo final : public SourceInfo {
 public:
  explicit MemoryVolumeInfo(std::vector<std::uint8_t> content) : bytes(std::move(content)) {}
  SourceKind Kind() const override { return kind; }
  std::uint32_t FileSystemHint() const override { return 0; }
  std::string DisplayName() override { return "memory"; }
  int IconIndex() const override { return 1; }
  char DriveLetter() const override { return '0'; }
  Ref<SourceInfo> Clone() const override { return makeRef<MemoryVolumeInfo>(bytes); }
  Ref<SectorSource> CreateSource() override { return makeRef<MemorySource>(this, &bytes, &badSectors); }
  void Save(ArchiveWriter&) const override {}
  ResultCode Load(ArchiveReader&) override { return rc::Ok; }

  std::vector<std::uint8_t> bytes;
  std::set<std::uint64_t> badSectors;  // 512-byte sector numbers
  std::vector<std::uint8_t> bootCopy;  // the replacement boot sector when it holds 512 bytes
  SourceKind kind = SourceKind::Image;
};

inline SourceInfo* MemorySource::Descriptor() const { return info_; }
inline const std::uint8_t* MemorySource::BootCopy() const {
  return info_->bootCopy.size() == 512 ? info_->bootCopy.data() : nullptr;
}

}  // namespace bravik::test
