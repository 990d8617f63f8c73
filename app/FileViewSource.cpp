/*
 * Opens a found file as a viewer source. It creates an analyser for the volume and asks it for a
 * content reader over the file's location and size, then clips every read to that size before
 * handing it to the reader.
 */
#include "app/FileViewSource.h"

#include <algorithm>

#include "app/VolumeViewSource.h"
#include "fs/AnalyzerFactory.h"

namespace bravik {

Ref<SectorViewSource> FileViewSource::open(SourceInfo* volume, const DataLocation& location, std::int64_t size,
                                           ResultCode& error) {
  error = 0;
  if (!volume) {
    error = rc::kNoVolume;
    return nullptr;
  }
  if (size < 0) {
    error = rc::kViewBadSize;
    return nullptr;
  }
  std::unique_ptr<FsAnalyzer> analyser = createAnalyser(*volume, false, nullptr);
  // A zero sector size is refused as well, since the viewer's sector and cluster sizes come from
  // this analyser.
  if (!analyser || analyser->bytesPerSector() == 0) {
    error = rc::kViewNoAnalyser;
    return nullptr;
  }
  std::unique_ptr<FileReader> reader =
      analyser->openStream(location, static_cast<std::uint64_t>(size), std::string(), nullptr);
  if (!reader) {
    error = rc::kViewNoReader;
    return nullptr;
  }
  return Ref<SectorViewSource>::adopt(
      new FileViewSource(std::move(analyser), std::move(reader), static_cast<std::uint64_t>(size)));
}

std::uint32_t FileViewSource::readAt(std::uint64_t offset, std::uint32_t count, void* buffer) {
  if (offset >= size_) return 0;
  // Clips at the file's end: 4096 bytes asked at offset 9000 of a 10000-byte file become 1000.
  count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, size_ - offset));
  return reader_->read(offset, count, buffer);
}

}  // namespace bravik
