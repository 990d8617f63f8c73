#pragma once
// A reader of one found file's content (or of a named stream), handed out by an analyser for the
// preview.
#include <cstdint>

namespace bravik {

class FileReader {
 public:
  virtual ~FileReader() = default;
  // Copies up to `count` bytes from `offset` into `buffer`; returns the bytes delivered (0 at or
  // past the end).
  virtual std::uint32_t read(std::uint64_t offset, std::uint32_t count, void* buffer) = 0;
  virtual std::uint64_t size() const = 0;
};

}  // namespace bravik
