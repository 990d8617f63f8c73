#pragma once
// A split image (SplitImageList.h): the list file, then parts of 2 GiB named in it as they
// begin. A part takes the first of ten part numbers in turn whose file does not exist yet, so
// the parts of an older image at the same path are kept and a new number is recorded instead. An
// image stopped early gets its list written again with the sectors its parts hold as the count.
#include <string>
#include <vector>

#include "io/ImageTarget.h"
#include "io/SparseImageFile.h"
#include "platform/WriteOnlyFile.h"

namespace bravik {

class SplitImageTarget final : public ImageTarget {
 public:
  SplitImageTarget(std::string listPath, std::uint64_t totalSectors, std::uint32_t bytesPerSector);

  ResultCode create() override;
  std::uint64_t room() const override { return part_.isOpen() ? room_ : 0; }
  ResultCode beginPart() override;
  ResultCode write(const StoredBlock& block, std::uint32_t sectors) override;
  ResultCode finish() override;
  void remove() override;

 private:
  std::string listPath_;
  std::string base_;
  std::uint64_t totalSectors_;
  std::uint64_t partSectors_;
  platform::WriteOnlyFile list_;
  SparseImageFile part_;
  std::uint64_t room_ = 0;
  std::uint32_t nextNumber_ = 0;  // the part number tried next
  std::vector<std::string> parts_;  // the paths of the parts made
  std::string suffixes_;            // their lines in the list
  std::uint64_t written_ = 0;       // sectors the parts hold
};

}  // namespace bravik
