/*
 * Opens a preview stream for a found location and serves reads from it. openStream loads the
 * file's record for every location kind except sector runs, takes a named stream's own size from
 * that record, and hands the record, name and size to the reader. read clips each request to that
 * size, then reads $DATA through the record or, without a record, through the location's run list.
 */
#include "fs/ntfs/NtfsFileReader.h"

#include <algorithm>

#include "fs/FsAnalyzer.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "base/Utf16Text.h"

namespace bravik {

NtfsFileReader::NtfsFileReader(FsAnalyzer& analyser, const DataLocation& location,
                               std::uint64_t size, std::u16string streamName,
                               std::unique_ptr<ntfs::FileRecord> record)
    : analyser_(analyser),
      location_(location),
      size_(size),
      streamName_(std::move(streamName)),
      record_(std::move(record)) {}

std::uint32_t NtfsFileReader::read(std::uint64_t offset, std::uint32_t count, void* buffer) {
  if (offset >= size_) return 0;
  // For example, size 1000, offset 900 and count 512 give 100 bytes; an offset at or past the size
  // returns 0 above.
  count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (!record_) {
    // A run-list location: what arrives before a failed sector is still delivered.
    std::uint32_t got = 0;
    if (location_.runs()) analyser_.readRunList(size_, *location_.runs(), offset, count, buffer, got);
    return got;
  }
  // An empty name passes null, so the unnamed $DATA is read; the null report leaves read failures
  // unreported.
  return record_->readData(ntfs::AttrData, streamName_.empty() ? nullptr : &streamName_,
                           static_cast<std::uint8_t*>(buffer), offset, count, nullptr);
}

std::unique_ptr<FileReader> NtfsAnalyzer::openStream(const DataLocation& location,
                                                     std::uint64_t size,
                                                     const std::string& streamName,
                                                     OperationReport* report) {
  if (location.kind() == NoLocation) return nullptr;
  std::unique_ptr<ntfs::FileRecord> record;
  if (location.kind() != SectorRuns) {
    record = std::make_unique<ntfs::FileRecord>(*this);
    // A record that cannot be loaded yields no reader at all.
    if (failed(loadRecord(location, *record, report))) return nullptr;
  }
  std::u16string name = utf8ToUtf16(streamName);
  // The size the caller knows is the unnamed stream's; a named stream has its own.
  std::uint64_t streamSize = 0, allocated = 0;
  // When sizes fails for a named stream, the caller's size is kept.
  if (record && !name.empty() && record->sizes(ntfs::AttrData, &name, streamSize, allocated))
    size = streamSize;
  return std::make_unique<NtfsFileReader>(*this, location, size, std::move(name), std::move(record));
}

}  // namespace bravik
