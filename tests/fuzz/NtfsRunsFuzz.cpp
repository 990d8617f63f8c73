// Feeds arbitrary bytes to the run-list decoder and cuts compression units from what decodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fs/ntfs/DataRuns.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik::ntfs;
  std::vector<DataRun> runs;
  if (!decodeRuns(data, size, 0, runs)) {
    // A failed decode must leave no partial runs behind.
    if (!runs.empty()) std::abort();
    return 0;
  }
  std::uint64_t vcn = 0;
  for (const DataRun& r : runs) {
    // Runs must follow each other from VCN 0 without gaps, none may be empty, and a negative LCN
    // is allowed only where the run is sparse.
    if (r.vcn != vcn || r.length == 0 || (r.lcn < 0 && !r.sparse())) std::abort();
    vcn = r.end();
  }
  CompressionUnit unit;
  // Every seventh VCN below the end, capped at 4096, must lie in a unit.
  for (std::uint64_t v = 0; v < vcn && v < 4096; v += 7) {
    if (!unitAt(runs, 0, v, unit)) std::abort();
    if (unit.kind == CompressionUnit::Compressed && unit.dataCount > kUnitClusters) std::abort();
  }
  return 0;
}
