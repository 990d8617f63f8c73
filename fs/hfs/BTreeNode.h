#pragma once
// One node of an HFS-family B-tree as it lies in its file: a 14-byte descriptor (forward link at
// 0, kind at 8, record count at 10), the records, and at the node's end a table of 16-bit record
// offsets (record i's offset at node size - 2i - 2). The parser trusts nothing: a record whose
// offset lies below the descriptor, inside the offset table or before the previous record's
// ends the node there.
#include <cstddef>
#include <cstdint>

namespace bravik::hfs {

enum NodeKind : std::int8_t {
  LeafNode = -1,
  IndexNode = 0,
  HeaderNode = 1,
  MapNode = 2,
};

inline constexpr std::size_t kNodeDescriptorBytes = 14;
// Node sizes a tree may have.
inline constexpr std::uint32_t kMinNodeSize = 16;
inline constexpr std::uint32_t kMaxNodeSize = 131072;
// A node never holds more records than this.
inline constexpr std::uint32_t kMaxNodeRecords = 0x7000;

struct NodeRecord {
  const std::uint8_t* bytes = nullptr;
  std::size_t offset = 0;  // from the node's start
  std::size_t length = 0;  // up to the next record (or the offset table)
};

class BTreeNode {
 public:
  // Takes the node's `size` bytes at `data` (kept by the caller while the node is used). False
  // when the descriptor's kind is none of the four, or the size is out of range.
  bool parse(const std::uint8_t* data, std::size_t size);

  NodeKind kind() const { return kind_; }
  std::uint32_t forwardLink() const { return forwardLink_; }
  // The records the node claims (the usable ones may be fewer).
  std::uint32_t recordCount() const { return count_; }
  // Record `index`, when its offset is usable and every record before it was; false otherwise
  // (which ends the node for whoever walks it in order). Constant time: parse checked the table.
  bool record(std::uint32_t index, NodeRecord& out) const;

 private:
  std::size_t offsetAt(std::uint32_t index) const;

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  NodeKind kind_ = IndexNode;
  std::uint32_t forwardLink_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t usable_ = 0;     // records whose offsets lie in order in the record area
  std::size_t tableStart_ = 0;  // where the offset table begins
};

}  // namespace bravik::hfs
