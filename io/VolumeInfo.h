#pragma once
// Descriptor of a lettered volume (`\\.\X:`): on Linux a block device holding a file system,
// found by its letter in the volume namespace.
#include <optional>
#include <string>

#include "io/SourceInfo.h"

namespace bravik {

class VolumeInfo final : public SourceInfo {
 public:
  VolumeInfo() = default;
  VolumeInfo(char letter, std::string displayName, bool removable, std::uint32_t fsKind);

  SourceKind Kind() const override { return SourceKind::Volume; }
  std::uint32_t FileSystemHint() const override { return fsKind_; }
  std::string DisplayName() override { return displayName_; }
  int IconIndex() const override { return removable_ ? 1 : 0; }
  char DriveLetter() const override { return letter_; }
  Ref<SourceInfo> Clone() const override;
  Ref<SectorSource> CreateSource() override;
  void Save(ArchiveWriter& out) const override;
  ResultCode Load(ArchiveReader& in) override;

  const std::optional<BootSector>& bootCopy() const { return bootCopy_; }
  void setBootCopy(std::optional<BootSector> copy) { bootCopy_ = std::move(copy); }

 private:
  char letter_ = 0;
  std::string displayName_;
  std::uint32_t removable_ = 0;
  std::uint32_t fsKind_ = 0;
  std::optional<BootSector> bootCopy_;
};

}  // namespace bravik
