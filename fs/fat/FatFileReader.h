#pragma once
// A reader of one FAT file's content for the preview: the location (resolved once by the
// high-word search when that applies), the size, and the analyser that reads the clusters.
#include <string>

#include "fs/DataLocation.h"
#include "fs/FileReader.h"

namespace bravik {

class FatAnalyzer;

class FatFileReader final : public FileReader {
 public:
  FatFileReader(FatAnalyzer& analyser, DataLocation location, std::uint64_t size, std::string name);
  std::uint32_t read(std::uint64_t offset, std::uint32_t count, void* buffer) override;
  std::uint64_t size() const override { return size_; }

 private:
  FatAnalyzer& analyser_;
  DataLocation location_;
  std::uint64_t size_;
  std::string name_;
  bool resolved_ = false;
};

}  // namespace bravik
