/*
 * Holds a lettered volume's descriptor. Clone copies its fields, and CreateSource opens a
 * VolumeSource that shares this descriptor. Save and Load store it as a version-tagged record,
 * where the boot copy is a 512 length followed by its bytes, or a 0 length.
 */
#include "io/VolumeInfo.h"

#include <cctype>

#include "io/VolumeSource.h"

namespace bravik {

// The letter is stored in upper case here, so 'c' and 'C' give the same descriptor.
VolumeInfo::VolumeInfo(char letter, std::string displayName, bool removable, std::uint32_t fsKind)
    : letter_(static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))),
      displayName_(std::move(displayName)),
      removable_(removable ? 1 : 0),
      fsKind_(fsKind) {}

Ref<SourceInfo> VolumeInfo::Clone() const {
  auto copy = makeRef<VolumeInfo>(letter_, displayName_, removable_ != 0, fsKind_);
  // The optional holds a std::array by value, so the clone gets its own 512 bytes.
  copy->bootCopy_ = bootCopy_;
  return copy;
}

Ref<SectorSource> VolumeInfo::CreateSource() {
  return makeRef<VolumeSource>(Ref<VolumeInfo>::share(this));
}

void VolumeInfo::Save(ArchiveWriter& out) const {
  out.u32(kDescriptorVersion);
  out.u8(static_cast<std::uint8_t>(letter_));
  out.str(displayName_);
  out.u32(removable_);
  out.u32(fsKind_);
  // A length of 512 marks a boot copy that follows; 0 means none.
  out.u32(bootCopy_ ? 512 : 0);
  if (bootCopy_) out.raw(bootCopy_->data(), bootCopy_->size());
}

ResultCode VolumeInfo::Load(ArchiveReader& in) {
  std::uint32_t version = 0;
  if (!in.u32(version)) return rc::ArchiveFormat;
  if (version != kDescriptorVersion) return rc::UnsupportedVersion;
  std::uint8_t letter = 0;
  std::uint32_t copySize = 0;
  // These reads are not checked one by one; in.ok() is tested once at the end.
  in.u8(letter);
  in.str(displayName_);
  in.u32(removable_);
  in.u32(fsKind_);
  in.u32(copySize);
  // A loaded letter is kept as stored, without the upper-casing the constructor applies.
  letter_ = static_cast<char>(letter);
  bootCopy_.reset();
  // Only a copy of exactly 512 bytes is read; any other length loads without a copy.
  if (copySize == 512) {
    BootSector copy{};
    if (in.raw(copy.data(), copy.size())) bootCopy_ = copy;
  }
  return in.ok() ? rc::Ok : rc::ArchiveFormat;
}

}  // namespace bravik
