#pragma once
// A raw image file written front to back, as a plain image or one part of a split image. Blocks
// of zeros are not written but left as holes (they read as zeros and take no space), except on a
// device, which keeps what it held there; closing gives the file its full length.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ResultCode.h"
#include "platform/PositionedFile.h"

namespace bravik {

class SparseImageFile {
 public:
  // Creates `path` (truncating a file there, or with `onlyNew` failing with 80 when one exists).
  ResultCode create(const std::string& path, bool onlyNew);
  // Appends `size` bytes. On failure the length stays as it was. Returns 0 or the Windows error.
  ResultCode append(const std::uint8_t* data, std::size_t size);
  // Gives the file the length of all that was appended and closes it. Returns 0 or the error.
  ResultCode close();
  bool isOpen() const { return file_.isOpen(); }
  std::uint64_t length() const { return length_; }

 private:
  platform::PositionedFile file_;
  std::uint64_t length_ = 0;  // bytes appended
  std::uint64_t stored_ = 0;  // the end of the last bytes written
};

}  // namespace bravik
