// Recognises the $MFT's own record in a sector found by the partition search, and reads from it
// what it tells about the volume: the sector size (from the update sequence), the cluster size
// (from the $DATA attribute's sizes) and the $MFT's first cluster (from its first run).
#include <cstring>

#include "fs/ntfs/NtfsAnalyzer.h"
#include "base/Endian.h"

namespace bravik {

using namespace ntfs;

namespace {

// Offset of the first attribute of `type` at or after `at`, or 0 when none fits in `size`.
// `listPassed` is set when an attribute list is passed on the way.
std::size_t findAttribute(const std::uint8_t* b, std::size_t size, std::size_t at,
                          std::uint32_t type, bool& listPassed) {
  for (int steps = 0; steps < 4096; ++steps) {
    if (at + 16 > size) return 0;
    const std::uint32_t t = le32(b + at);
    const std::uint32_t length = le32(b + at + 4);
    if (length == 0 || t == AttrEnd) return 0;
    if (t == type) return at;
    if (t == AttrAttributeList) listPassed = true;
    if (length > size - at) return 0;
    at += length;
  }
  return 0;
}

}  // namespace

MftRecordClues recognizeMftRecord(const std::uint8_t* b, std::size_t size,
                                  std::uint32_t diskSectorSize) {
  MftRecordClues clues;
  if (size < 42 || diskSectorSize == 0) return clues;
  const std::size_t first = le16(b + 20);
  if (first >= size) return clues;
  bool listPassed = false;
  const std::size_t name = findAttribute(b, size, first, AttrFileName, listPassed);
  if (name == 0 || name + 24 > size || b[name + 8] != 0) return clues;
  const std::size_t valueAt = name + le16(b + name + 20);
  const std::uint64_t valueLength = le32(b + name + 16);
  if (valueAt + valueLength > size || valueLength < 66 + 8) return clues;
  const std::uint8_t* v = b + valueAt;
  static const std::uint8_t kMftName[] = {'$', 0, 'M', 0, 'F', 0, 'T', 0};
  if (v[64] != 4 || std::memcmp(v + 66, kMftName, sizeof kMftName) != 0) return clues;
  clues.recognised = true;

  const std::uint32_t entries = le16(b + 6);
  if (entries >= 2) {
    const std::uint32_t d = le32(b + 28) / (entries - 1);
    if (d != 0 && d % diskSectorSize == 0) clues.sectorSize = d;
  }
  const std::size_t data = findAttribute(b, size, name, AttrData, listPassed);
  if (data == 0 || data + 16 > size || b[data + 8] == 0 || data + 64 > size) return clues;
  const std::uint64_t firstVcn = le64(b + data + 16);
  const std::uint64_t lastVcn = le64(b + data + 24);
  if (!listPassed && lastVcn >= firstVcn && lastVcn - firstVcn < UINT64_MAX) {
    const std::uint64_t clusterSize = le64(b + data + 40) / (lastVcn - firstVcn + 1);
    if (clusterSize != 0 && clusterSize <= UINT32_MAX && clusterSize % diskSectorSize == 0)
      clues.clusterSize = static_cast<std::uint32_t>(clusterSize);
  }
  const std::size_t runs = data + le16(b + data + 32);
  if (runs >= size) return clues;
  const unsigned lengthBytes = b[runs] & 0x0F;
  const unsigned deltaBytes = b[runs] >> 4;
  if (deltaBytes == 0 || deltaBytes > 4 || runs + 1 + lengthBytes + deltaBytes > size) return clues;
  const std::uint8_t* delta = b + runs + 1 + lengthBytes;
  std::int64_t lcn = (delta[deltaBytes - 1] & 0x80) ? -1 : 0;
  for (unsigned i = deltaBytes; i-- > 0;) lcn = static_cast<std::int64_t>((static_cast<std::uint64_t>(lcn) << 8) | delta[i]);
  if (lcn > 0) clues.mftLcn = static_cast<std::uint64_t>(lcn);
  return clues;
}

}  // namespace bravik
