/*
 * Builds the dump in an in-memory archive and creates the file only after every sector read has
 * been tried. Failed reads shorten the dump; only failures to create or write the file are
 * returned.
 */
#include "partitions/DiskHeadDump.h"

#include <string_view>
#include <vector>

#include "base/Endian.h"
#include "io/Archive.h"
#include "platform/WriteOnlyFile.h"

namespace bravik {

ResultCode DumpDiskHead(DiskSource& source, const std::string& path) {
  const std::uint32_t bytesPerSector = source.Device().BytesPerSector();
  std::vector<std::uint8_t> sector(bytesPerSector);
  auto readSector = [&](std::uint64_t at, std::vector<std::uint8_t>& into) {
    ResultCode error = 0;
    // A zero sector size counts as a failed read.
    return bytesPerSector != 0 && source.Read(at, into.data(), into.size(), error, 1, 9, false) == 1;
  };

  ArchiveWriter out;
  out.u32(768);
  out.u32(bytesPerSector);
  out.u64(0);
  if (bytesPerSector >= 512 && readSector(0, sector)) {
    out.raw(sector.data(), sector.size());
    // Copied because the same buffer receives each partition's first sector while the four entries
    // are still being read from sector 0.
    const std::vector<std::uint8_t> mbr = sector;
    for (int i = 0; i < 4; ++i) {
      // The four 16-byte entries begin at 446, with each start sector 8 bytes in: entry 2 begins
      // at 478, so its start field is at 486.
      const std::uint32_t start = le32(mbr.data() + 446 + 16 * i + 8);
      if (start == 0 || !readSector(start, sector)) continue;
      out.raw(sector.data(), sector.size());
      out.u64(0x5B5B5B5B);
      out.u64(0);
    }
  }
  out.u64(0x5A5A5A5A);
  out.u64(0);
  // Stops at the first sector that fails to read.
  for (std::uint64_t at = 63; at <= 149 && readSector(at, sector); ++at) out.raw(sector.data(), sector.size());
  out.u64(0x58585858);
  out.u64(0);

  platform::WriteOnlyFile file;
  ResultCode result = file.create(path);
  if (failed(result)) return result;
  const std::vector<std::uint8_t>& bytes = out.bytes();
  return file.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace bravik
