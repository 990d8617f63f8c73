#pragma once
// An HFS-family B-tree file (the catalog or the extents-overflow file) read node by node through
// its fork: the header node (node 0) gives the node size, and the map records (in the header
// node and in the map nodes its forward link chains) tell which nodes are in use. Nodes are read
// by number in file order; the tree's links are not followed.
#include <cstdint>
#include <vector>

#include "base/ResultCode.h"
#include "fs/hfs/HfsFork.h"

namespace bravik::hfs {

class BTreeFile {
 public:
  explicit BTreeFile(Fork& fork) : fork_(fork) {}

  // Reads the header node: its kind must be the header's (else kHfsBadTreeHeader), the node size
  // and the key length non-zero (else kHfsBadTreeHeader) and the node size in 16..131072 (else
  // kHfsBadNodeSize); a read failure gives the read's code. Then loads the node map.
  ResultCode open();

  std::uint32_t nodeSize() const { return nodeSize_; }
  // The nodes the file's extents hold, node 0 (the header) included.
  std::uint64_t nodeCount() const { return nodeCount_; }
  // Reads node `index` into `buffer` (resized to the node size).
  ResultCode readNode(std::uint64_t index, std::vector<std::uint8_t>& buffer);
  // Whether the node map marks node `index` as used; true when the map could not be read or
  // ends before the node.
  bool inUse(std::uint64_t index) const;
  bool mapKnown() const { return mapKnown_; }

 private:
  void loadMap(const std::vector<std::uint8_t>& header);

  Fork& fork_;
  std::uint32_t nodeSize_ = 0;
  std::uint64_t nodeCount_ = 0;
  std::vector<std::uint8_t> map_;  // one bit per node, most significant bit first
  bool mapKnown_ = false;
};

}  // namespace bravik::hfs
