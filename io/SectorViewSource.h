#pragma once
// The bytes a sector viewer shows: a whole volume or one found file's content, with the sector
// and cluster sizes its layout and headers use. A source is shared by reference between its
// viewer window and a search worker; the base serialises reads so that the painting on the user
// interface thread and a search on a worker may read the same source at once.
#include <cstdint>
#include <mutex>

#include "base/RefCounted.h"

namespace bravik {

class SectorViewSource : public RefCounted {
 public:
  // Number of bytes in the source.
  virtual std::uint64_t TotalSize() const = 0;
  // Copies up to `count` bytes from `offset` into `buffer`; returns the bytes delivered, 0 when
  // nothing could be read. Fewer than `count` leaves the rest unreadable to the caller.
  std::uint32_t ReadAt(std::uint64_t offset, std::uint32_t count, void* buffer) {
    const std::lock_guard<std::mutex> hold(readLock_);
    return readAt(offset, count, buffer);
  }
  // Bytes per sector, the unit of the viewer's layout; always greater than 0.
  virtual std::uint32_t SectorSize() const = 0;
  // Bytes per cluster for the sector headers' cluster numbers; 0 suppresses the header text.
  virtual std::uint32_t ClusterSize() const = 0;

 protected:
  // The read itself; called with the read lock held.
  virtual std::uint32_t readAt(std::uint64_t offset, std::uint32_t count, void* buffer) = 0;

 private:
  std::mutex readLock_;
};

}  // namespace bravik
