/*
 * Writes an image front to back and skips zero blocks where unwritten bytes read as zeros. length_
 * counts every byte appended and stored_ the end of the last real write; close covers the gap.
 */
#include "io/SparseImageFile.h"

#include "io/ZeroBytes.h"

namespace bravik {

ResultCode SparseImageFile::create(const std::string& path, bool onlyNew) {
  length_ = stored_ = 0;
  return file_.create(path, onlyNew);
}

ResultCode SparseImageFile::append(const std::uint8_t* data, std::size_t size) {
  if (!file_.isOpen()) return rc::WinInvalidHandle;
  // A skipped zero block only advances length_, leaving a hole for close to cover.
  if (file_.unwrittenReadsAsZeros() && allZeroBytes(data, size)) {
    length_ += size;
    return rc::Ok;
  }
  if (const ResultCode error = file_.writeAt(length_, data, size)) return error;
  length_ += size;
  stored_ = length_;
  return rc::Ok;
}

ResultCode SparseImageFile::close() {
  if (!file_.isOpen()) return rc::Ok;
  // The file is sized only when trailing zeros were skipped: 4096 written then 8192 zeros gives
  // stored_ 4096 and length_ 12288, so setSize(12288).
  const ResultCode error = stored_ < length_ ? file_.setSize(length_) : rc::Ok;
  file_.close();
  return error;
}

}  // namespace bravik
