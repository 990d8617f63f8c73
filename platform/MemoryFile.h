#pragma once
// A file that lives in memory only (memfd): bytes handed to another program by path without
// ever being written to a disk. The other program opens it through /proc while this object
// lives; closed and gone when the object goes away.
#include <cstddef>
#include <string>

namespace bravik::platform {

class MemoryFile {
 public:
  MemoryFile() = default;
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile();

  // Creates the file (`name` is only shown in /proc); false when the system has no memory files.
  bool create(const std::string& name);
  // Appends `size` bytes; false on a failed write or without a file.
  bool write(const void* bytes, std::size_t size);
  // The path by which another process of this user opens the file: "/proc/PID/fd/N".
  std::string path() const;
  bool open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace bravik::platform
