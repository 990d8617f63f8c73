/*
 * Decodes NTFS run lists and finds the clusters of the compression unit that holds a VCN.
 * decodeRuns walks the header bytes: the low nibble sizes the run length and the high nibble sizes
 * a signed LCN delta from the previous located run, with a zero size meaning sparse. Any malformed
 * list clears runs and returns false. unitAt rounds the VCN down to its unit, finds the run by
 * binary search and either reports sparse units or fills one LCN per cluster. When the unit ends
 * sparse and compression is allowed, it packs those LCNs.
 */
#include "fs/ntfs/DataRuns.h"

#include <algorithm>

namespace bravik::ntfs {

namespace {

// Capping VCNs at 2^62 keeps vcn + length far from the 64-bit limit.
constexpr std::uint64_t kMaxVcn = std::uint64_t{1} << 62;

// Index of the run that holds `vcn`, or runs.size().
std::size_t runHolding(const std::vector<DataRun>& runs, std::uint64_t vcn) {
  auto it = std::upper_bound(runs.begin(), runs.end(), vcn,
                             [](std::uint64_t v, const DataRun& r) { return v < r.vcn; });
  // decodeRuns appends runs with rising vcn, which the binary search relies on.
  if (it == runs.begin()) return runs.size();
  --it;
  return vcn < it->end() ? static_cast<std::size_t>(it - runs.begin()) : runs.size();
}

}  // namespace

bool decodeRuns(const std::uint8_t* bytes, std::size_t size, std::uint64_t firstVcn,
                std::vector<DataRun>& runs) {
  runs.clear();
  if (firstVcn > kMaxVcn) return false;
  std::size_t at = 0;
  std::uint64_t vcn = firstVcn;
  std::int64_t lcn = 0;
  while (at < size && bytes[at] != 0) {
    // Example: header 0x21 means 1 length byte and 2 delta bytes.
    const unsigned lengthBytes = bytes[at] & 0x0F;
    const unsigned deltaBytes = bytes[at] >> 4;
    if (lengthBytes == 0 || lengthBytes > 4 || deltaBytes > 4 ||
        at + 1 + lengthBytes + deltaBytes > size) {
      runs.clear();
      return false;
    }
    ++at;
    std::uint64_t length = 0;
    for (unsigned i = 0; i < lengthBytes; ++i) length |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    at += lengthBytes;
    std::int64_t delta = 0;
    if (deltaBytes > 0) {
      std::uint64_t raw = 0;
      for (unsigned i = 0; i < deltaBytes; ++i) raw |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
      // Sign extension: a single delta byte 0xF0 becomes -16.
      if (bytes[at + deltaBytes - 1] & 0x80) raw |= ~std::uint64_t{0} << (8 * deltaBytes);
      delta = static_cast<std::int64_t>(raw);
      at += deltaBytes;
    }
    // VCNs stay far below the top of their range, so unit arithmetic never wraps.
    if (length == 0 || vcn > kMaxVcn - length) {
      runs.clear();
      return false;
    }
    if (deltaBytes == 0) {
      runs.push_back({vcn, length, kSparseLcn});
    } else {
      // Sparse runs leave lcn untouched, so each delta is relative to the last run that has a
      // location.
      lcn += delta;
      if (lcn < 0) {
        runs.clear();
        return false;
      }
      runs.push_back({vcn, length, lcn});
    }
    vcn += length;
  }
  // Leaving the loop at size means no zero end mark was found, so the list is rejected.
  if (at >= size) {  // no end mark inside the attribute
    runs.clear();
    return false;
  }
  return true;
}

bool unitAt(const std::vector<DataRun>& runs, std::uint64_t firstVcn, std::uint64_t vcn,
            CompressionUnit& unit, bool compressible) {
  if (vcn < firstVcn) return false;
  unit = CompressionUnit{};
  // Units are counted from firstVcn, the start of this run list, not from VCN 0.
  unit.firstVcn = firstVcn + (vcn - firstVcn) / kUnitClusters * kUnitClusters;
  std::size_t index = runHolding(runs, unit.firstVcn);
  if (index == runs.size()) return false;
  if (runs[index].sparse()) {
    unit.kind = CompressionUnit::Sparse;
    // Counts the units from this one to the end of the sparse run, rounding a partial last unit
    // up.
    unit.sparseUnits = (runs[index].end() - unit.firstVcn + kUnitClusters - 1) / kUnitClusters;
    return true;
  }
  // Each cluster of the unit, in order.
  bool lastSparse = false;
  for (std::uint32_t i = 0; i < kUnitClusters; ++i) {
    const std::uint64_t v = unit.firstVcn + i;
    while (index < runs.size() && runs[index].end() <= v) ++index;
    std::int64_t lcn = kUncoveredLcn;
    bool sparse = false;
    if (index < runs.size() && runs[index].vcn <= v) {
      sparse = runs[index].sparse();
      lcn = sparse ? kSparseLcn : runs[index].lcn + static_cast<std::int64_t>(v - runs[index].vcn);
    }
    unit.lcns[i] = lcn;
    if (i == kUnitClusters - 1) lastSparse = sparse;
  }
  // The clusters with a non-negative LCN move to the front in order, the rest are filled with
  // kSparseLcn, and dataCount tells how many are real.
  if (lastSparse && compressible) {
    unit.kind = CompressionUnit::Compressed;
    std::int64_t data[kUnitClusters];
    std::uint32_t count = 0;
    for (std::int64_t lcn : unit.lcns)
      if (lcn >= 0) data[count++] = lcn;
    std::copy(data, data + count, unit.lcns);
    std::fill(unit.lcns + count, unit.lcns + kUnitClusters, kSparseLcn);
    unit.dataCount = count;
  }
  return true;
}

}  // namespace bravik::ntfs
