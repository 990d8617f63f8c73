#pragma once
// A file the program writes, such as a log: created anew when opened (an existing file is
// truncated), written front to back (runs of zeros may be skipped), readable by other programs
// while it is open. It cannot read, so nothing written through it can be taken back in. Closed
// when the object goes away.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ResultCode.h"

namespace bravik::platform {

class WriteOnlyFile {
 public:
  WriteOnlyFile() = default;
  WriteOnlyFile(const WriteOnlyFile&) = delete;
  WriteOnlyFile& operator=(const WriteOnlyFile&) = delete;
  ~WriteOnlyFile();

  // Closes any file open before, then creates `path` (permissions 0644 less the umask) or
  // truncates the file already there. Returns 0 or a Windows error number; on failure the object
  // stays closed.
  ResultCode create(const std::string& path);
  // Writes all of `bytes` after what was written before. Returns 0, 6 (invalid handle) when no
  // file is open, or the Windows error number of the failed write.
  ResultCode write(std::string_view bytes);
  // Moves `count` bytes past what was written without writing them: they read as zeros once
  // something is written after them or setSize covers them, and take no disk space where the
  // file system keeps holes. Returns 0, 6 when no file is open, or the Windows error number.
  ResultCode skip(std::uint64_t count);
  // Makes the file `size` bytes long: cut there, or grown with zeros. Returns as skip.
  ResultCode setSize(std::uint64_t size);
  void close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// True when the current user may create files in the folder `folder` (an empty text is never
// writable).
bool folderIsWritable(const std::string& folder);

}  // namespace bravik::platform
