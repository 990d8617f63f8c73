/*
 * Gathers bad sectors into runs of consecutive numbers and writes each finished run as one text
 * line; writeRange creates the file at its first line, so no bad sector means no file.
 */
#include "io/BadSectorList.h"

#include <cstdio>

#include "platform/PositionedFile.h"

namespace bravik {

std::string badSectorListPath(const std::string& imagePath) { return imagePath + ".badsectors"; }

bool BadSectorList::removeOld() { return platform::removeFile(path_); }

ResultCode BadSectorList::add(std::uint64_t sector) {
  // Sectors 10, 11 and 12 make one run of 3; sector 20 then writes "10 3" and opens a run at 20,
  // even when that write fails.
  if (rangeCount_ != 0 && sector == rangeStart_ + rangeCount_) {
    ++rangeCount_;
    ++count_;
    return rc::Ok;
  }
  const ResultCode error = writeRange();
  rangeStart_ = sector;
  rangeCount_ = 1;
  ++count_;
  return error;
}

ResultCode BadSectorList::finish() {
  const ResultCode error = writeRange();
  rangeCount_ = 0;
  file_.close();
  return error;
}

ResultCode BadSectorList::writeRange() {
  if (rangeCount_ == 0) return rc::Ok;
  if (!file_.isOpen()) {
    if (const ResultCode error = file_.create(path_)) return error;
  }
  char line[48];
  const int length = std::snprintf(line, sizeof line, "%llu %llu\n", static_cast<unsigned long long>(rangeStart_),
                                   static_cast<unsigned long long>(rangeCount_));
  return file_.write(std::string_view(line, static_cast<std::size_t>(length)));
}

}  // namespace bravik
