#pragma once
// Descriptor of a disk image file. The reader is chosen by the lower-cased path: ".cdsk"
// anywhere in it means a compressed image, else ".sdsk" a split image, else a plain image.
#include <string>

#include "io/SourceInfo.h"

namespace bravik {

enum class ImageFormat { Raw, Compressed, Split };

// The format the path names (a case-insensitive substring test over the whole path).
ImageFormat imageFormatOf(const std::string& path);

class ImageInfo final : public SourceInfo {
 public:
  ImageInfo() = default;
  ImageInfo(std::string path, std::string displayName)
      : path_(std::move(path)), displayName_(std::move(displayName)) {}

  SourceKind Kind() const override { return SourceKind::Image; }
  std::uint32_t FileSystemHint() const override { return 0; }
  std::string DisplayName() override { return displayName_; }
  int IconIndex() const override { return 1; }
  char DriveLetter() const override { return '0'; }
  Ref<SourceInfo> Clone() const override { return makeRef<ImageInfo>(path_, displayName_); }
  Ref<SectorSource> CreateSource() override;
  void Save(ArchiveWriter& out) const override;
  ResultCode Load(ArchiveReader& in) override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string displayName_;
};

}  // namespace bravik
