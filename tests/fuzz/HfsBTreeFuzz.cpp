// Feeds arbitrary bytes to the HFS B-tree node parser as one node, and every record it yields to
// the catalog and extents-overflow record parsers of both HFS+ and classic HFS. The first byte
// picks the node size (512 << (byte % 9), cut to the bytes given).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fs/hfs/BTreeNode.h"
#include "fs/hfs/CatalogRecord.h"
#include "fs/hfs/OverflowIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik::hfs;
  if (size < 1) return 0;
  const std::size_t nodeSize = std::min<std::size_t>(size - 1, std::size_t{512} << (data[0] % 9));
  BTreeNode node;
  if (!node.parse(data + 1, nodeSize)) return 0;
  NodeRecord record;
  CatalogRecord catalog;
  OverflowRecord overflow;
  for (std::uint32_t i = 0; node.record(i, record); ++i) {
    for (bool plus : {true, false}) {
      parseCatalogRecord(record.bytes, record.length, plus, catalog);
      parseOverflowRecord(record.bytes, record.length, plus, overflow);
    }
  }
  return 0;
}
