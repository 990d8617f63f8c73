#pragma once
// The records of the extents-overflow file, by fork: for each (file id, first file block) the
// extent record that continues the fork from that block. One map for data forks, one for
// resource forks.
#include <cstdint>
#include <map>

#include "fs/hfs/HfsExtents.h"

namespace bravik::hfs {

class BTreeFile;

enum ForkType : std::uint8_t {
  DataFork = 0x00,
  ResourceFork = 0xFF,
};

class OverflowIndex {
 public:
  // Keeps the record; one already kept for the same key stays unless `replace`.
  void add(ForkType fork, std::uint32_t fileId, std::uint32_t firstBlock,
           const ExtentRecord& record, bool replace);
  // The record that continues `fileId`'s fork at `firstBlock`, or null.
  const ExtentRecord* find(ForkType fork, std::uint32_t fileId, std::uint32_t firstBlock) const;
  std::size_t size() const { return data_.size() + resource_.size(); }
  // Reads every leaf node of the extents-overflow file in file order and keeps the data-fork
  // and resource-fork records; a record of a node the tree marks used replaces one of a free
  // node. Nodes that cannot be read or parsed are passed over.
  void load(BTreeFile& tree, bool plus);
  void clear() {
    data_.clear();
    resource_.clear();
  }

 private:
  static std::uint64_t key(std::uint32_t fileId, std::uint32_t firstBlock) {
    return (static_cast<std::uint64_t>(fileId) << 32) | firstBlock;
  }
  std::map<std::uint64_t, ExtentRecord> data_;
  std::map<std::uint64_t, ExtentRecord> resource_;
};

// One leaf record of the extents-overflow file (`plus`: HFS+ and HFSX, else classic HFS); false
// when the key or the extents do not fit in `length` bytes.
struct OverflowRecord {
  std::uint8_t forkType = 0;
  std::uint32_t fileId = 0;
  std::uint32_t firstBlock = 0;
  ExtentRecord extents;
};
bool parseOverflowRecord(const std::uint8_t* bytes, std::size_t length, bool plus,
                         OverflowRecord& out);

}  // namespace bravik::hfs
