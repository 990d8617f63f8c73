#pragma once
// A sparse set of 32-bit cluster numbers. Clusters are grouped in pages of 32768 bits (4096
// bytes) keyed by cluster >> 15; a page exists only once one of its clusters was marked, so
// marking where files start costs memory only where they start. Within a page, cluster c is bit
// c & 7 of byte (c >> 3) & 0xFFF.
//
// Stored record: int32 300, int32 page count, then per page uint32 key and the 4096 bytes. Pages
// are saved in ascending key order; any order is accepted when loading.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

#include "base/ResultCode.h"
#include "io/Archive.h"

namespace bravik {

class ClusterMarks {
 public:
  static constexpr std::size_t kPageBytes = 4096;

  // Marks `cluster`. False only when its page could not be allocated; the mark is then missing.
  bool set(std::uint32_t cluster);
  bool test(std::uint32_t cluster) const;
  void clear() { pages_.clear(); }
  std::size_t pageCount() const { return pages_.size(); }

  void save(ArchiveWriter& out) const;
  // Replaces the marks by the stored ones. 0x85670D04 for another version, 0x85670D03 for a
  // damaged record (cut short, a page count the record cannot hold, a key stored twice), 8 when
  // a page cannot be allocated. Pages read before a failure stay in place.
  ResultCode load(ArchiveReader& in);

 private:
  using Page = std::array<std::uint8_t, kPageBytes>;

  std::map<std::uint32_t, Page> pages_;
};

}  // namespace bravik
