#pragma once
// A file the program writes at chosen byte positions, such as a disk image: its index is written
// after the data that follows it, and a block that failed for want of space is written again at
// the same place. It cannot read. Closed when the object goes away.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ResultCode.h"

namespace bravik::platform {

class PositionedFile {
 public:
  PositionedFile() = default;
  PositionedFile(const PositionedFile&) = delete;
  PositionedFile& operator=(const PositionedFile&) = delete;
  ~PositionedFile();

  // Closes any file open before, then creates `path` (permissions 0644 less the umask): a file
  // already there is truncated, or with `onlyNew` the creation fails with 80 (file exists).
  // Returns 0 or a Windows error number; on failure the object stays closed.
  ResultCode create(const std::string& path, bool onlyNew = false);
  // Writes all `size` bytes at byte `offset`. Returns 0, 6 when no file is open, or the Windows
  // error number of the failed write (112 when the disk is full). Bytes before `offset` that
  // nothing wrote read as zeros.
  ResultCode writeAt(std::uint64_t offset, const void* data, std::size_t size);
  // Makes the file `size` bytes long: cut there, or grown with zeros that take no space where the
  // file system keeps holes. Returns as writeAt.
  ResultCode setSize(std::uint64_t size);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  // True for a regular file, where bytes that nothing wrote read as zeros (a device keeps what
  // it held there).
  bool unwrittenReadsAsZeros() const { return regular_; }

 private:
  int fd_ = -1;
  bool regular_ = false;
};

// Removes the regular file at `path` (a device, folder or link there stays); true when no regular
// file is left there.
bool removeFile(const std::string& path);

}  // namespace bravik::platform
