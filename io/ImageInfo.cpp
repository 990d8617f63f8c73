/*
 * Picks an image's format from its path and builds the matching sector source. Saves and loads the
 * descriptor as a version number followed by the path and the display name.
 */
#include "io/ImageInfo.h"

#include <algorithm>
#include <cctype>

#include "io/CompressedImageSource.h"
#include "io/RawImageSource.h"
#include "io/SplitImageSource.h"

namespace bravik {

ImageFormat imageFormatOf(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // ".cdsk" is tested first, so a path holding both, such as "a.sdsk.cdsk", counts as compressed.
  if (lower.find(".cdsk") != std::string::npos) return ImageFormat::Compressed;
  if (lower.find(".sdsk") != std::string::npos) return ImageFormat::Split;
  return ImageFormat::Raw;
}

Ref<SectorSource> ImageInfo::CreateSource() {
  switch (imageFormatOf(path_)) {
    // Each source gets a shared reference to this descriptor.
    case ImageFormat::Compressed: return makeRef<CompressedImageSource>(Ref<SourceInfo>::share(this), path_);
    case ImageFormat::Split: return makeRef<SplitImageSource>(Ref<SourceInfo>::share(this), path_);
    case ImageFormat::Raw: break;
  }
  return makeRef<RawImageSource>(Ref<SourceInfo>::share(this), path_);
}

void ImageInfo::Save(ArchiveWriter& out) const {
  out.u32(kDescriptorVersion);
  out.str(path_);
  out.str(displayName_);
}

ResultCode ImageInfo::Load(ArchiveReader& in) {
  std::uint32_t version = 0;
  if (!in.u32(version)) return rc::ArchiveFormat;
  // Only kDescriptorVersion is accepted; any other version fails before the strings are read.
  if (version != kDescriptorVersion) return rc::UnsupportedVersion;
  in.str(path_);
  in.str(displayName_);
  // The two string reads are not checked one by one; the reader's state after both decides.
  return in.ok() ? rc::Ok : rc::ArchiveFormat;
}

}  // namespace bravik
