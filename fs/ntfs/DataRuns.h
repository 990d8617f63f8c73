#pragma once
// Run lists of non-resident attributes and the compression units cut from them.
//
// A run list is a series of runs, each a header byte (low nibble: bytes of the length, high
// nibble: bytes of the signed LCN delta from the previous run), the length and the delta, ended
// by a 0 header. A run without a delta is sparse. Fields longer than 4 bytes, a run cut by the end
// of the attribute, a zero length, an LCN below 0 or VCNs beyond 2^62 make the whole list
// unusable.
//
// The attribute's clusters are cut into units of 16 clusters from its first VCN. A unit whose
// first cluster is sparse is sparse; one that starts with data and whose last cluster is sparse
// holds LZNT1-compressed data in its data clusters (unless the attribute cannot hold compressed
// units: then it is plain); any other unit is plain.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fs/ntfs/NtfsFormat.h"

namespace bravik::ntfs {

inline constexpr std::int64_t kSparseLcn = -1;
// A cluster of a unit that no run covers.
inline constexpr std::int64_t kUncoveredLcn = -2;

struct DataRun {
  std::uint64_t vcn;     // first VCN of the run
  std::uint64_t length;  // clusters
  std::int64_t lcn;      // first LCN, or kSparseLcn
  bool sparse() const { return lcn == kSparseLcn; }
  std::uint64_t end() const { return vcn + length; }
};

// Decodes the run list at `bytes` (at most `size` bytes) whose first run starts at `firstVcn`.
// False when the list is unusable; `runs` then holds nothing.
bool decodeRuns(const std::uint8_t* bytes, std::size_t size, std::uint64_t firstVcn,
                std::vector<DataRun>& runs);

struct CompressionUnit {
  enum Kind { Plain, Compressed, Sparse };
  Kind kind = Plain;
  std::uint64_t firstVcn = 0;
  // Plain: the LCN of each cluster of the unit (kSparseLcn in a sparse run, kUncoveredLcn
  // where no run covers it).
  // Compressed: the data clusters in order, `dataCount` of them.
  std::int64_t lcns[kUnitClusters] = {};
  std::uint32_t dataCount = 0;
  // Sparse: units from this one on that start inside the same sparse run (at least 1).
  std::uint64_t sparseUnits = 0;
};

// The unit of `runs` (which start at `firstVcn`) that holds `vcn`. False when no run covers the
// unit's first cluster. `compressible` false: the attribute is sparse and not compressed, so
// no unit is compressed.
bool unitAt(const std::vector<DataRun>& runs, std::uint64_t firstVcn, std::uint64_t vcn,
            CompressionUnit& unit, bool compressible = true);

}  // namespace bravik::ntfs
