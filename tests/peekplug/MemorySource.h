/*
 * CountingSource joins the viewer's split 32-bit read offset into one 64-bit position, clips the
 * length to size() and hands the read to a subclass's readAt. It then adds what was delivered to
 * bytesRead, which tests check after a viewer has run. MemorySource copies from a vector it owns.
 * FileSource seeks and reads a stream under a mutex, so reads from several threads do not
 * interleave on it. Sector and cluster sizes are fixed at 512 and 4096.
 */
#pragma once
// Sources for the viewers' tests: bytes in memory, a file on disk (sparse files included), and
// a record of how far a viewer read.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "peekplug/PeekPlug.h"

namespace peekplug::test {

class CountingSource : public Source {
 public:
  std::uint32_t bytesPerSector() const override { return 512; }
  std::uint32_t bytesPerCluster() const override { return 4096; }
  std::uint32_t read(std::uint32_t low, std::uint32_t high, std::uint32_t length, void* buffer) override {
    // For example, high 1 and low 16 give 4294967312. A read past the end returns 0 bytes. With
    // size 20, offset 16 and length 10, only 4 bytes are read, so readAt never runs past the end.
    const std::uint64_t offset = (static_cast<std::uint64_t>(high) << 32) | low;
    const std::uint64_t total = size();
    if (offset >= total) return 0;
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, total - offset));
    const std::uint32_t got = readAt(offset, count, static_cast<char*>(buffer));
    bytesRead += got;
    return got;
  }
  std::atomic<std::uint64_t> bytesRead{0};

 protected:
  virtual std::uint32_t readAt(std::uint64_t offset, std::uint32_t count, char* buffer) = 0;
};

class MemorySource : public CountingSource {
 public:
  explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }

 protected:
  std::uint32_t readAt(std::uint64_t offset, std::uint32_t count, char* buffer) override {
    std::memcpy(buffer, bytes_.data() + offset, count);
    return count;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

class FileSource : public CountingSource {
 public:
  explicit FileSource(const std::filesystem::path& path)
      : file_(path, std::ios::binary), size_(std::filesystem::file_size(path)) {}
  std::uint64_t size() const override { return size_; }

 protected:
  std::uint32_t readAt(std::uint64_t offset, std::uint32_t count, char* buffer) override {
    std::lock_guard hold(lock_);
    // clear() drops the end-of-file state a short earlier read leaves behind, which would
    // otherwise make seekg and read fail. gcount reports how many bytes actually arrived.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(buffer, count);
    return static_cast<std::uint32_t>(file_.gcount());
  }

 private:
  std::mutex lock_;
  std::ifstream file_;
  std::uint64_t size_;
};

}  // namespace peekplug::test
