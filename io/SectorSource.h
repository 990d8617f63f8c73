#pragma once
// An opened reader of runs of sectors, created from a descriptor. Calling order: CreateSource,
// Open, any number of Read and BootCopy calls, Close, Release. A reader is used by one thread at
// a time; only its reference count is shared.
#include <cstddef>
#include <cstdint>

#include "base/RefCounted.h"
#include "base/ResultCode.h"
#include "io/SourceInfo.h"

namespace bravik {

class SectorSource : public RefCounted {
 public:
  // Opens the device or file, closing a previous handle first. When `quiet` is false a failure
  // is also shown to the user. A failed open leaves the reader closed and reusable.
  virtual bool Open(bool quiet) = 0;
  // Closes the handle; safe when nothing is open.
  virtual void Close() = 0;
  // Reads `count` sectors of the caller's size (1 << `sectorShift`) from sector `first` into
  // `buffer` of `bufferSize` bytes. Returns the sectors delivered, 0 on failure with `error` set
  // (error is set to 0 first). Fewer than `count` with error 0 means the medium ended. With
  // `zeroFillUnreadable`, a run that fails with a data error (23) is read again sector by sector
  // and unreadable sectors are delivered as zeros.
  virtual std::uint32_t Read(std::uint64_t first, void* buffer, std::size_t bufferSize,
                             ResultCode& error, std::uint32_t count, std::uint32_t sectorShift,
                             bool zeroFillUnreadable) = 0;
  virtual SourceInfo* Descriptor() const = 0;
  // The 512-byte replacement boot sector held by the descriptor, or null.
  virtual const std::uint8_t* BootCopy() const = 0;
  // The number of the block device read (st_rdev), 0 for a file or while closed.
  virtual std::uint64_t BlockDeviceNumber() const = 0;

  // Why the last Open failed (a ResultCode), 0 after a successful one.
  ResultCode LastOpenError() const { return openError_; }

 protected:
  ResultCode openError_ = 0;
};

}  // namespace bravik
