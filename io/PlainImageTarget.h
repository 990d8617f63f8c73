#pragma once
// A plain image: the source's sectors one after the other in one file.
#include <string>

#include "io/ImageTarget.h"
#include "io/SparseImageFile.h"

namespace bravik {

class PlainImageTarget final : public ImageTarget {
 public:
  explicit PlainImageTarget(std::string path) : path_(std::move(path)) {}

  ResultCode create() override { return file_.create(path_, false); }
  ResultCode write(const StoredBlock& block, std::uint32_t) override {
    return file_.append(block.data, block.size);
  }
  ResultCode finish() override { return file_.close(); }
  void remove() override { platform::removeFile(path_); }

 private:
  std::string path_;
  SparseImageFile file_;
};

}  // namespace bravik
