/*
 * Builds and queries the map from fork, file id and first file block to the extent record that
 * continues a fork. load() scans the leaf nodes of the extents-overflow B-tree, parses each record
 * with parseOverflowRecord and adds it. Records of in-use nodes override those of free nodes.
 * Fork's constructor then calls find() with the block where its coverage ends.
 */
#include "fs/hfs/OverflowIndex.h"

#include <vector>

#include "base/Endian.h"
#include "fs/hfs/BTreeFile.h"
#include "fs/hfs/BTreeNode.h"

namespace bravik::hfs {

void OverflowIndex::add(ForkType fork, std::uint32_t fileId, std::uint32_t firstBlock,
                        const ExtentRecord& record, bool replace) {
  auto& map = fork == DataFork ? data_ : resource_;
  // With replace the latest record wins; emplace keeps the first one. In a scan in node order, the
  // latest used-node record and the earliest free-node record therefore stay.
  if (replace)
    map[key(fileId, firstBlock)] = record;
  else
    map.emplace(key(fileId, firstBlock), record);
}

const ExtentRecord* OverflowIndex::find(ForkType fork, std::uint32_t fileId,
                                        std::uint32_t firstBlock) const {
  const auto& map = fork == DataFork ? data_ : resource_;
  const auto it = map.find(key(fileId, firstBlock));
  return it == map.end() ? nullptr : &it->second;
}

void OverflowIndex::load(BTreeFile& tree, bool plus) {
  std::vector<std::uint8_t> buffer;
  BTreeNode node;
  NodeRecord record;
  OverflowRecord parsed;
  // The index starts at 1, which passes over node 0, the tree's header node.
  for (std::uint64_t index = 1; index < tree.nodeCount(); ++index) {
    if (failed(tree.readNode(index, buffer)) || !node.parse(buffer.data(), buffer.size()) ||
        node.kind() != LeafNode)
      continue;
    const bool used = tree.inUse(index);
    for (std::uint32_t i = 0; node.record(i, record); ++i) {
      // A record that does not parse ends the scan of this node; the next node is still read.
      if (!parseOverflowRecord(record.bytes, record.length, plus, parsed)) break;
      // Records with any other fork byte are skipped, and the node's later records are still read.
      if (parsed.forkType != DataFork && parsed.forkType != ResourceFork) continue;
      add(static_cast<ForkType>(parsed.forkType), parsed.fileId, parsed.firstBlock,
          parsed.extents, used);
    }
  }
}

bool parseOverflowRecord(const std::uint8_t* bytes, std::size_t length, bool plus,
                         OverflowRecord& out) {
  out = OverflowRecord{};
  if (!bytes) return false;
  std::size_t body = 0;
  if (plus) {
    if (length < 12) return false;
    const std::size_t keyLength = be16(bytes);
    // 10 is the smallest key that holds the fork byte, the file id and the start block at bytes 2
    // to 11; the body starts after the 2-byte length field.
    if (keyLength < 10) return false;
    out.forkType = bytes[2];
    out.fileId = be32(bytes + 4);
    out.firstBlock = be32(bytes + 8);
    body = keyLength + 2;
    if (body + kPlusExtentRecordBytes > length) return false;
  } else {
    if (length < 8) return false;
    const std::size_t keyLength = bytes[0];
    if (keyLength < 7) return false;
    out.forkType = bytes[1];
    out.fileId = be32(bytes + 2);
    out.firstBlock = be16(bytes + 6);
    // A classic key has a 1-byte length, and the body is rounded to an even offset: keyLength 7
    // gives 8 and keyLength 8 gives 10.
    body = (keyLength + 2) & ~std::size_t{1};
    if (body + kClassicExtentRecordBytes > length) return false;
  }
  out.extents = readExtentRecord(bytes + body, plus);
  return true;
}

}  // namespace bravik::hfs
