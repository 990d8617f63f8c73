#include "fs/hfs/BTreeNode.h"

#include <algorithm>

#include "base/Endian.h"

namespace bravik::hfs {

bool BTreeNode::parse(const std::uint8_t* data, std::size_t size) {
  data_ = nullptr;
  count_ = 0;
  if (!data || size < kMinNodeSize || size > kMaxNodeSize) return false;
  const auto kind = static_cast<std::int8_t>(data[8]);
  if (kind < LeafNode || kind > MapNode) return false;
  data_ = data;
  size_ = size;
  kind_ = static_cast<NodeKind>(kind);
  forwardLink_ = be32(data);
  const std::uint32_t claimed = be16(data + 10);
  // The table needs 2 bytes for every record and one more entry for the free space.
  const std::size_t room = (size - kNodeDescriptorBytes) / 2 - 1;
  count_ = claimed > kMaxNodeRecords ? 0 : static_cast<std::uint32_t>(std::min<std::size_t>(claimed, room));
  tableStart_ = size - 2 * (static_cast<std::size_t>(count_) + 1);
  // The records usable in order: each offset inside the record area and past the one before.
  usable_ = 0;
  std::size_t previous = 0;
  for (std::uint32_t i = 0; i < count_; ++i) {
    const std::size_t offset = offsetAt(i);
    if (offset < kNodeDescriptorBytes || offset >= tableStart_ || (i > 0 && offset <= previous))
      break;
    previous = offset;
    ++usable_;
  }
  return true;
}

std::size_t BTreeNode::offsetAt(std::uint32_t index) const {
  return be16(data_ + size_ - 2 * static_cast<std::size_t>(index) - 2);
}

bool BTreeNode::record(std::uint32_t index, NodeRecord& out) const {
  if (!data_ || index >= usable_) return false;
  const std::size_t offset = offsetAt(index);
  const std::size_t end = index + 1 < usable_ ? offsetAt(index + 1) : tableStart_;
  out.bytes = data_ + offset;
  out.offset = offset;
  out.length = end - offset;
  return true;
}

}  // namespace bravik::hfs
