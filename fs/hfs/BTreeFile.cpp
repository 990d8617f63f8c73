/*
 * Opens a B-tree file by checking its header node, then reads nodes by index and answers from the
 * allocation bitmap whether each node is in use.
 */
#include "fs/hfs/BTreeFile.h"

#include "base/Endian.h"
#include "fs/hfs/BTreeNode.h"

namespace bravik::hfs {

namespace {

// The header record follows the descriptor: node size at 18, key length at 20.
constexpr std::size_t kHeaderRecordBytes = 106;
// The map record is the header node's third record.
constexpr std::uint32_t kMapRecord = 2;

}  // namespace

ResultCode BTreeFile::open() {
  nodeSize_ = 0;
  nodeCount_ = 0;
  map_.clear();
  mapKnown_ = false;
  std::uint8_t head[kNodeDescriptorBytes + kHeaderRecordBytes] = {};
  std::uint32_t got = 0;
  if (const ResultCode code = fork_.read(0, head, sizeof head, got); failed(code)) return code;
  if (got < sizeof head || static_cast<std::int8_t>(head[8]) != HeaderNode) return kHfsBadTreeHeader;
  const std::uint8_t* record = head + kNodeDescriptorBytes;
  const std::uint32_t nodeSize = be16(record + 18);
  if (nodeSize == 0 || be16(record + 20) == 0) return kHfsBadTreeHeader;
  if (nodeSize < kMinNodeSize || nodeSize > kMaxNodeSize) return kHfsBadNodeSize;
  nodeSize_ = nodeSize;
  // A partial node at the end is dropped: 10000 bytes with 4096-byte nodes give 2 nodes.
  nodeCount_ = fork_.coveredBytes() / nodeSize_;
  std::vector<std::uint8_t> header;
  // If the header cannot be read again, the map stays unknown but the open still succeeds, and
  // inUse then reports every node as used.
  if (succeeded(readNode(0, header))) loadMap(header);
  return rc::Ok;
}

ResultCode BTreeFile::readNode(std::uint64_t index, std::vector<std::uint8_t>& buffer) {
  buffer.resize(nodeSize_);
  // The buffer is resized first, so it has the node size even when the read is refused.
  if (nodeSize_ == 0 || index >= nodeCount_) return kHfsBeyondData;
  std::uint32_t got = 0;
  const ResultCode code = fork_.read(index * nodeSize_, buffer.data(), nodeSize_, got);
  if (failed(code)) return code;
  return got == nodeSize_ ? rc::Ok : kHfsBeyondData;
}

void BTreeFile::loadMap(const std::vector<std::uint8_t>& header) {
  BTreeNode node;
  NodeRecord record;
  if (!node.parse(header.data(), header.size()) || !node.record(kMapRecord, record)) return;
  map_.assign(record.bytes, record.bytes + record.length);
  // Map nodes continue the map; each is visited once at most.
  std::vector<std::uint8_t> buffer;
  std::uint32_t next = node.forwardLink();
  // Bounding the hops by nodeCount stops a forward-link cycle from looping forever.
  for (std::uint64_t hops = 0; next != 0 && hops < nodeCount_; ++hops) {
    if (failed(readNode(next, buffer)) || !node.parse(buffer.data(), buffer.size()) ||
        node.kind() != MapNode || !node.record(0, record))
      break;
    map_.insert(map_.end(), record.bytes, record.bytes + record.length);
    next = node.forwardLink();
  }
  // This is set even when the chain breaks early, and nodes past the gathered bits count as used.
  mapKnown_ = true;
}

bool BTreeFile::inUse(std::uint64_t index) const {
  if (!mapKnown_) return true;
  if (index / 8 >= map_.size()) return true;  // beyond what the map could tell
  // Node 10 is bit 5 of byte 1, which is mask 0x20.
  return (map_[index / 8] >> (7 - index % 8)) & 1;
}

}  // namespace bravik::hfs
