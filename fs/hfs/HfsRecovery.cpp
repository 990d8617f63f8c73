// Reading and writing the content of HFS-family files: a catalog entry through its data fork
// (continued by the extents-overflow records of its file id), a found file through its sector
// runs.
#include <algorithm>
#include <vector>

#include "fs/ContentCopy.h"
#include "fs/RunListFileReader.h"
#include "fs/hfs/HfsAnalyzer.h"
#include "services/OperationReport.h"

namespace bravik {

using namespace hfs;

namespace {

// Recovery reads the fork in pieces of this many bytes.
constexpr std::uint32_t kPieceBytes = 65536;

// A reader of a data fork, cut to the size the listing gave.
class ForkFileReader final : public FileReader {
 public:
  ForkFileReader(std::unique_ptr<Fork> fork, std::uint64_t size)
      : fork_(std::move(fork)), size_(std::min(size, fork_->logicalSize())) {}
  std::uint32_t read(std::uint64_t offset, std::uint32_t count, void* buffer) override {
    if (offset >= size_) return 0;
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, size_ - offset));
    std::uint32_t got = 0;
    fork_->read(offset, buffer, want, got);
    return got;
  }
  std::uint64_t size() const override { return size_; }

 private:
  std::unique_ptr<Fork> fork_;
  std::uint64_t size_;
};

}  // namespace

bool HfsAnalyzer::recoverFile(const DataLocation& location, std::uint64_t size,
                              const std::string& outputPath, bool, RecoveryControl* job,
                              OperationReport* report) {
  if (location.kind() == SectorRuns) {
    const RunList* runs = location.runs();
    return runs && writeRunListFile(outputPath, size, *runs, job, report);
  }
  const std::unique_ptr<Fork> fork = forkAt(location, report);
  if (!fork) return false;
  const std::uint64_t total = std::min(size, fork->logicalSize());
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, std::max<std::uint64_t>(total, 1))));
  std::uint64_t position = 0;
  auto next = [&]() {
    if (position >= total) return ContentPiece::end();
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(piece.size(), total - position));
    std::uint32_t got = 0;
    const ResultCode code = fork->read(position, piece.data(), want, got);
    if (got == 0) {
      if (report) report->addSystemError(failed(code) ? code : kHfsBlockUnread);
      return ContentPiece::failure();
    }
    position += got;
    return ContentPiece::data(piece.data(), got);
  };
  return copyContent(next, total, outputPath, job, report);
}

std::unique_ptr<FileReader> HfsAnalyzer::openStream(const DataLocation& location,
                                                    std::uint64_t size, const std::string&,
                                                    OperationReport* report) {
  if (location.kind() == SectorRuns) {
    const RunList* runs = location.runs();
    if (!runs) return nullptr;
    return std::make_unique<RunListFileReader>(*this, *runs, size);
  }
  std::unique_ptr<Fork> fork = forkAt(location, report);
  if (!fork) return nullptr;
  return std::make_unique<ForkFileReader>(std::move(fork), size);
}

}  // namespace bravik
