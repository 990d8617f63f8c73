/*
 * Opens an image file as a read-only device, using the reader its name selects. Compressed and
 * split images go through their own readers; anything else opens as the plain file.
 */
#include "io/ImageContent.h"

#include "io/CompressedImageFile.h"
#include "io/ImageInfo.h"
#include "io/SplitImageFile.h"

namespace bravik {

std::unique_ptr<platform::ReadOnlyDevice> openImageContent(const std::string& path, ResultCode& error) {
  switch (imageFormatOf(path)) {
    case ImageFormat::Compressed: {
      CompressedImageFile::OpenFailure failure;
      std::unique_ptr<platform::ReadOnlyDevice> image = CompressedImageFile::open(path, failure);
      // Only the failure's error code is passed on; which open check failed is not reported from
      // here.
      error = failure.error;
      return image;
    }
    case ImageFormat::Split: return SplitImageFile::open(path, error);
    case ImageFormat::Raw: break;
  }
  return platform::openReadOnly(path, error);
}

}  // namespace bravik
