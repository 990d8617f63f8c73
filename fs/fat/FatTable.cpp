/*
 * Gives FAT entries by cluster number, loading the sector that holds each entry through the
 * analyser and reusing it while lookups stay within that sector.
 */
#include "fs/fat/FatTable.h"

#include "fs/FsAnalyzer.h"
#include "base/Endian.h"

namespace bravik {

FatTable::FatTable(FsAnalyzer& analyser, const FatGeometry& geometry)
    : analyser_(analyser),
      bytesPerSector_(geometry.bytesPerSector),
      firstSector_(geometry.reservedSectors),
      fatBytes_(static_cast<std::uint64_t>(geometry.sectorsPerFat) * geometry.bytesPerSector),
      fatBits_(geometry.fatBits),
      buffer_(static_cast<std::size_t>(geometry.bytesPerSector) * (geometry.fatBits == 12 ? 2 : 1)) {}

bool FatTable::load(std::uint64_t sector) {
  if (sector == bufferedSector_) return true;
  // The buffer is marked empty before reading, so a failed read cannot leave a half-filled buffer
  // that is taken for the old sector.
  bufferedSector_ = UINT64_MAX;
  const std::uint32_t count = fatBits_ == 12 ? 2 : 1;
  ResultCode error = 0;
  if (analyser_.ReadSectors(sector, buffer_.data(), buffer_.size(), error, count, false, true) != count)
    return false;
  bufferedSector_ = sector;
  return true;
}

bool FatTable::get(std::uint32_t cluster, std::uint32_t& value) {
  // A FAT12 entry takes one and a half bytes, so cluster 5 starts at byte 7.
  const std::uint64_t offset = fatBits_ == 12   ? cluster + static_cast<std::uint64_t>(cluster) / 2
                               : fatBits_ == 16 ? static_cast<std::uint64_t>(cluster) * 2
                                                : static_cast<std::uint64_t>(cluster) * 4;
  // Entries are aligned to their width, so one inside the FAT lies inside the buffer (a FAT12
  // entry's second byte in the second sector).
  if (offset >= fatBytes_) return false;
  const std::uint64_t sector = firstSector_ + offset / bytesPerSector_;
  if (!load(sector)) return false;
  const std::uint8_t* p = buffer_.data() + offset % bytesPerSector_;
  if (fatBits_ == 12) {
    const std::uint16_t word = le16(p);
    // An odd cluster holds the high 12 bits of its 16-bit word and an even one the low 12 bits;
    // for cluster 5 that is the word at byte 7 shifted right by 4.
    value = (cluster & 1) ? word >> 4 : word & 0xFFFu;
  } else if (fatBits_ == 16) {
    value = le16(p);
  } else {
    value = le32(p) & 0x0FFFFFFFu;
  }
  return true;
}

}  // namespace bravik
