/*
 * Each read passes the stored runs and size to the analyser's run-list read and returns the count
 * it reports.
 */
#include "fs/RunListFileReader.h"

#include "fs/FsAnalyzer.h"

namespace bravik {

std::uint32_t RunListFileReader::read(std::uint64_t offset, std::uint32_t count, void* buffer) {
  std::uint32_t got = 0;
  analyser_.readRunList(size_, runs_, offset, count, buffer, got);
  return got;
}

}  // namespace bravik
