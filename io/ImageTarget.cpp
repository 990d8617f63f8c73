/*
 * Chooses the image target for a format. Compressed and split targets get the sector count and
 * sector size; the plain target needs only the path. Raw, and any format not listed, falls through
 * to the plain target.
 */
#include "io/ImageTarget.h"

#include "io/CompressedImageTarget.h"
#include "io/PlainImageTarget.h"
#include "io/SplitImageTarget.h"

namespace bravik {

std::unique_ptr<ImageTarget> makeImageTarget(ImageFormat format, const std::string& path,
                                             std::uint64_t totalSectors, std::uint32_t bytesPerSector) {
  switch (format) {
    case ImageFormat::Compressed:
      return std::make_unique<CompressedImageTarget>(path, totalSectors, bytesPerSector);
    case ImageFormat::Split:
      return std::make_unique<SplitImageTarget>(path, totalSectors, bytesPerSector);
    case ImageFormat::Raw: break;
  }
  return std::make_unique<PlainImageTarget>(path);
}

}  // namespace bravik
