/*
 * Stores the cluster set as a map of 4096-byte pages and reads and writes it in the archive record
 * described with the class.
 */
#include "fs/ClusterMarks.h"

#include <new>

namespace bravik {

namespace {
constexpr std::int32_t kClusterMarksVersion = 300;
constexpr std::size_t kStoredPageBytes = 4 + ClusterMarks::kPageBytes;

// Cluster 40000: key 40000 >> 15 = 1, byte (40000 >> 3) & 0xFFF = 5000 & 4095 = 904, bit 40000 & 7
// = 0.
std::uint32_t pageKey(std::uint32_t cluster) { return cluster >> 15; }
std::size_t byteIndex(std::uint32_t cluster) { return (cluster >> 3) & 0xFFF; }
std::uint8_t bitMask(std::uint32_t cluster) {
  return static_cast<std::uint8_t>(1u << (cluster & 7));
}
}  // namespace

bool ClusterMarks::set(std::uint32_t cluster) {
  try {
    // A new page is value-initialised, so all its bits start clear.
    pages_[pageKey(cluster)][byteIndex(cluster)] |= bitMask(cluster);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ClusterMarks::test(std::uint32_t cluster) const {
  const auto page = pages_.find(pageKey(cluster));
  return page != pages_.end() && (page->second[byteIndex(cluster)] & bitMask(cluster)) != 0;
}

void ClusterMarks::save(ArchiveWriter& out) const {
  out.i32(kClusterMarksVersion);
  out.i32(static_cast<std::int32_t>(pages_.size()));
  for (const auto& [key, page] : pages_) {
    out.u32(key);
    out.raw(page.data(), page.size());
  }
}

ResultCode ClusterMarks::load(ArchiveReader& in) {
  clear();
  std::int32_t version = 0, count = 0;
  if (!in.i32(version)) return rc::ArchiveFormat;
  if (version != kClusterMarksVersion) return rc::UnsupportedVersion;
  // A count the rest of the record cannot hold is damage: nothing is allocated for it.
  if (!in.i32(count) || count < 0 ||
      static_cast<std::uint64_t>(count) * kStoredPageBytes > in.remaining())
    return rc::ArchiveFormat;
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint32_t key = 0;
    Page page;
    if (!in.u32(key) || !in.raw(page.data(), page.size())) return rc::ArchiveFormat;
    try {
      // try_emplace returns false when the key is already present, so a key stored twice is
      // damage.
      if (!pages_.try_emplace(key, page).second) return rc::ArchiveFormat;
    } catch (const std::bad_alloc&) {
      return rc::WinNotEnoughMemory;
    }
  }
  return rc::Ok;
}

}  // namespace bravik
