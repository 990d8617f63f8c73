#pragma once
// The bytes of one found file for a sector viewer, read through the content reader its volume's
// analyser opens for the file's location; sector and cluster sizes are the volume's.
#include <memory>

#include "base/ResultCode.h"
#include "fs/DataLocation.h"
#include "fs/FileReader.h"
#include "fs/FsAnalyzer.h"
#include "io/SectorViewSource.h"
#include "io/SourceInfo.h"

namespace bravik {

class FileViewSource final : public SectorViewSource {
 public:
  // The source, or null with `error` set (VolumeViewSource.h lists the codes); the analyser
  // factory tells the user why it refused a volume.
  static Ref<SectorViewSource> open(SourceInfo* volume, const DataLocation& location, std::int64_t size,
                                    ResultCode& error);

  std::uint64_t TotalSize() const override { return size_; }
  std::uint32_t SectorSize() const override { return analyser_->bytesPerSector(); }
  std::uint32_t ClusterSize() const override { return analyser_->bytesPerCluster(); }

 protected:
  std::uint32_t readAt(std::uint64_t offset, std::uint32_t count, void* buffer) override;

 private:
  FileViewSource(std::unique_ptr<FsAnalyzer> analyser, std::unique_ptr<FileReader> reader, std::uint64_t size)
      : analyser_(std::move(analyser)), reader_(std::move(reader)), size_(size) {}

  std::unique_ptr<FsAnalyzer> analyser_;
  std::unique_ptr<FileReader> reader_;
  std::uint64_t size_;
};

}  // namespace bravik
