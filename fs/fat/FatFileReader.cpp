/*
 * Serves preview reads of one FAT file: run-list locations go to the analyser's run-list reader,
 * and the rest go to readData from the location's cluster after the high-word search.
 */
#include "fs/fat/FatFileReader.h"

#include "fs/fat/FatAnalyzer.h"

namespace bravik {

FatFileReader::FatFileReader(FatAnalyzer& analyser, DataLocation location, std::uint64_t size,
                             std::string name)
    : analyser_(analyser), location_(std::move(location)), size_(size), name_(std::move(name)) {}

std::uint32_t FatFileReader::read(std::uint64_t offset, std::uint32_t count, void* buffer) {
  if (location_.kind() == SectorRuns) {
    std::uint32_t got = 0;
    if (!location_.runs()) return 0;
    analyser_.readRunList(size_, *location_.runs(), offset, count, buffer, got);
    return got;
  }
  if (location_.value() == -1) return 0;
  // The search runs on the first read only, and its result replaces location_ for every later
  // read.
  if (!resolved_) {
    location_ = analyser_.resolveHighWord(location_, size_, name_);
    resolved_ = true;
  }
  return analyser_.readData(static_cast<std::uint32_t>(location_.value()), size_, offset, count,
                            static_cast<std::uint8_t*>(buffer));
}

}  // namespace bravik
