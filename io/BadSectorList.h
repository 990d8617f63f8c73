#pragma once
// The sectors of a disk image that could not be read and were filled in (with zeros): ranges of
// consecutive sectors, written as "START COUNT" in decimal, one range a line, to a text file
// beside the image, IMAGE.badsectors. The file is made at the first such sector, so an image
// without any has none.
#include <cstdint>
#include <string>

#include "base/ResultCode.h"
#include "platform/WriteOnlyFile.h"

namespace bravik {

// IMAGE.badsectors for the image at `imagePath`.
std::string badSectorListPath(const std::string& imagePath);

class BadSectorList {
 public:
  explicit BadSectorList(std::string path) : path_(std::move(path)) {}
  BadSectorList(const BadSectorList&) = delete;
  BadSectorList& operator=(const BadSectorList&) = delete;

  // Removes the list an older image left at the path; false when it stays.
  bool removeOld();
  // Notes one more sector; sectors come in ascending order. A range is written once the next
  // sector does not continue it. Returns 0 or the error of creating or writing the file.
  ResultCode add(std::uint64_t sector);
  // Writes the range still open and closes the file. Returns as add.
  ResultCode finish();

  std::uint64_t count() const { return count_; }
  const std::string& path() const { return path_; }

 private:
  ResultCode writeRange();

  std::string path_;
  platform::WriteOnlyFile file_;
  std::uint64_t count_ = 0;
  std::uint64_t rangeStart_ = 0;
  std::uint64_t rangeCount_ = 0;
};

}  // namespace bravik
