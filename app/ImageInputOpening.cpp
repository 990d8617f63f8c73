/*
 * Chooses the image input for a source. For any source but a disk it tries the analyser-backed
 * input first. With anySource it falls back to a raw sector-by-sector input, sized from the disk
 * device, the partition entry, the opened volume device or the image content.
 */
#include "app/ImageInputOpening.h"

#include "app/AnalyserImageInput.h"
#include "fs/AnalyzerFactory.h"
#include "io/DiskSource.h"
#include "io/ImageContent.h"
#include "io/ImageInfo.h"
#include "io/SourceImageInput.h"
#include "io/VolumeSource.h"
#include "partitions/PartitionInfo.h"
#include "platform/ReadOnlyDevice.h"

namespace bravik {

namespace {

struct Extent {
  std::uint64_t sectors = 0;
  std::uint32_t bytesPerSector = 0;
};

// How many sectors of what size the opened `reader` of `source` holds.
Extent extentOf(SourceInfo& source, SectorSource& reader, ResultCode& error) {
  Extent extent;
  std::unique_ptr<platform::ReadOnlyDevice> device;
  switch (source.Kind()) {
    case SourceKind::Disk: {
      // Each cast relies on the reader or descriptor of that kind of source being of the matching
      // class.
      DiskDevice& disk = static_cast<DiskSource&>(reader).Device();
      return {disk.SectorCount(), disk.BytesPerSector()};
    }
    case SourceKind::Partition: {
      const auto& partition = static_cast<const PartitionInfo&>(source);
      return {partition.count(), partition.sectorSize()};
    }
    case SourceKind::Volume:
      device = platform::openReadOnly(static_cast<VolumeSource&>(reader).devicePath(), error);
      break;
    case SourceKind::Image:
      device = openImageContent(static_cast<const ImageInfo&>(source).path(), error);
      break;
  }
  // When no device opened, or its sector size is 0, the extent stays zero, which the caller treats
  // as failure.
  if (device && device->sectorSize() != 0) extent = {device->sizeBytes() / device->sectorSize(), device->sectorSize()};
  return extent;
}

}  // namespace

std::unique_ptr<ImageInput> openImageInput(SourceInfo& source, bool anySource, OperationReport* report,
                                           ResultCode& error) {
  error = 0;
  if (source.Kind() != SourceKind::Disk) {
    std::unique_ptr<FsAnalyzer> analyser = createAnalyser(source, anySource, report);
    // With anySource, an analyser that reports no sectors is passed over for the raw copy; without
    // anySource, any analyser is used as it is.
    if (analyser && (!anySource || analyser->totalSectors() != 0))
      return std::make_unique<AnalyserImageInput>(std::move(analyser));
  }
  if (!anySource) {
    error = kNoAnalyser;
    return nullptr;
  }
  // A disk, or a source no usable analyser takes, is copied from the source's own sector reader.
  Ref<SectorSource> reader = source.CreateSource();
  if (!reader || !reader->Open(true)) {
    error = reader ? reader->LastOpenError() : kNoAnalyser;
    return nullptr;
  }
  const Extent extent = extentOf(source, *reader, error);
  if (extent.bytesPerSector == 0) {
    // If the extent failed without an error code, NotOpen is set, so the caller never gets null
    // with error 0.
    if (error == 0) error = rc::NotOpen;
    return nullptr;
  }
  return std::make_unique<SourceImageInput>(std::move(reader), extent.sectors, extent.bytesPerSector);
}

}  // namespace bravik
