#pragma once
// Descriptor of something readable: a lettered volume, an image file, a physical disk or a
// partition on a disk. Descriptors are what the device tree shows, what the user picks and what
// sessions and partitions files store; `CreateSource` opens a reader for one.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/RefCounted.h"
#include "base/ResultCode.h"
#include "io/Archive.h"

namespace bravik {

class SectorSource;

enum class SourceKind : std::uint32_t { Volume = 0, Image = 1, Disk = 2, Partition = 3 };

// File-system kinds used throughout.
enum FsKind : std::uint32_t { FsUnknown = 0, FsFat = 1, FsNtfs = 2, FsHfs = 3, FsRaw = 4 };

using BootSector = std::array<std::uint8_t, 512>;

// The record version every descriptor record starts with.
inline constexpr std::uint32_t kDescriptorVersion = 300;

class SourceInfo : public RefCounted {
 public:
  virtual SourceKind Kind() const = 0;
  // The file-system kind the descriptor already knows, or 0.
  virtual std::uint32_t FileSystemHint() const = 0;
  // The text shown in the device tree.
  virtual std::string DisplayName() = 0;
  // Image index in the 16-pixel device image list.
  virtual int IconIndex() const = 0;
  // The drive letter, or '0' when there is none.
  virtual char DriveLetter() const = 0;
  // A new descriptor with all fields copied (a boot-sector copy is duplicated, never shared).
  virtual Ref<SourceInfo> Clone() const = 0;
  // A new, not yet opened reader that holds a reference back to this descriptor.
  virtual Ref<SectorSource> CreateSource() = 0;
  virtual void Save(ArchiveWriter& out) const = 0;
  virtual ResultCode Load(ArchiveReader& in) = 0;
};

}  // namespace bravik
