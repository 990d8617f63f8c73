#pragma once
// A reader of content that lies in a run list of absolute sectors (a found-by-type file): a copy
// of the runs and the size, read through the analyser of the volume.
#include <cstdint>
#include <utility>

#include "fs/FileReader.h"
#include "fs/RunList.h"

namespace bravik {

class FsAnalyzer;

class RunListFileReader final : public FileReader {
 public:
  RunListFileReader(FsAnalyzer& analyser, RunList runs, std::uint64_t size)
      : analyser_(analyser), runs_(std::move(runs)), size_(size) {}
  // The bytes delivered before the end of the content or the first unreadable sector.
  std::uint32_t read(std::uint64_t offset, std::uint32_t count, void* buffer) override;
  std::uint64_t size() const override { return size_; }

 private:
  FsAnalyzer& analyser_;
  RunList runs_;
  std::uint64_t size_;
};

}  // namespace bravik
