#pragma once
// The preview's reader of one found NTFS file: the unnamed $DATA stream or a named one, read
// through the file's record; files found as sector runs are read through the analyser's
// run-list reader.
#include <cstdint>
#include <memory>
#include <string>

#include "fs/DataLocation.h"
#include "fs/FileReader.h"
#include "fs/ntfs/FileRecord.h"

namespace bravik {

class NtfsFileReader final : public FileReader {
 public:
  // `record` is loaded (null for a run-list location).
  NtfsFileReader(FsAnalyzer& analyser, const DataLocation& location, std::uint64_t size,
                 std::u16string streamName, std::unique_ptr<ntfs::FileRecord> record);

  std::uint32_t read(std::uint64_t offset, std::uint32_t count, void* buffer) override;
  std::uint64_t size() const override { return size_; }

 private:
  FsAnalyzer& analyser_;
  DataLocation location_;
  std::uint64_t size_;
  std::u16string streamName_;  // empty: the first $DATA
  std::unique_ptr<ntfs::FileRecord> record_;
};

}  // namespace bravik
