// The deep analysis of an HFS-family volume: the signature search over allocation blocks, read
// in pieces of whole blocks. Blocks where existing files start or where an earlier search found
// a file are passed over, and so are blocks the allocation bitmap marks used, unless the volume
// is a partition found on a disk and the full analysis is on.
#include <algorithm>
#include <memory>
#include <new>

#include "fs/SignatureSearch.h"
#include "fs/hfs/HfsAnalyzer.h"
#include "io/SourceInfo.h"
#include "services/OperationReport.h"
#include "services/TextIds.h"

namespace bravik {

namespace {

// A read takes at most this many bytes of whole blocks (one block when it is larger).
constexpr std::uint32_t kReadBytes = 65536;
// The progress bar moves before every this many reads.
constexpr std::uint64_t kProgressEveryReads = 101;

}  // namespace

ResultCode HfsAnalyzer::deepAnalyse(bool, AnalysisContext& context) {
  if (context.cancelled()) return rc::Ok;
  const SignatureSearch* library = signatureSearch();
  if (!library || !library->isBound()) {
    if (context.report) context.report->addResourceLine(ReportLineKind::Warning, TextId::NoSignatureLibrary);
    return rc::Ok;
  }
  const std::unique_ptr<ClusterSearch> search = library->beginSearch(*this, context, rootItem_);
  if (!search) return rc::Ok;

  const std::uint32_t blockBytes = header_.blockSize;
  const std::uint32_t perRead = std::max<std::uint32_t>(1, kReadBytes / blockBytes);
  const std::size_t bufferBytes = static_cast<std::size_t>(perRead) * blockBytes;
  const std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[bufferBytes]);
  if (!buffer) return kNoPieceBuffer;

  const bool onDisk = source() && source()->Descriptor() &&
                      source()->Descriptor()->Kind() == SourceKind::Partition;
  const bool skipUsed = !onDisk || !options().fullAnalysing;
  // HFS+ block 0 holds the boot blocks and the volume header; a classic volume's blocks all
  // hold data.
  const std::uint32_t firstBlock = isPlus() ? 1 : 0;
  const std::uint32_t blocks = header_.totalBlocks;
  context.progress->setRange(blocks);
  ResultCode result = rc::Ok;
  std::uint64_t reads = 0;
  for (std::uint64_t first = firstBlock; first < blocks;) {
    if (context.cancelled()) break;
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(perRead, blocks - first));
    if (reads++ % kProgressEveryReads == 0) context.progress->setPosition(static_cast<std::uint32_t>(first));
    // Only pieces that hold a block to search are read.
    bool wanted = false;
    for (std::uint32_t i = 0; i < n && !wanted; ++i) {
      const auto block = static_cast<std::uint32_t>(first + i);
      wanted = !marks_.test(block) && (!skipUsed || blockFree(block));
    }
    if (wanted) {
      ResultCode error = 0;
      const auto sectors = n * header_.sectorsPerBlock;
      if (ReadSectors(header_.sectorOfBlock(first), buffer.get(), bufferBytes, error, sectors, true) != sectors) {
        result = error;
        break;
      }
      for (std::uint32_t i = 0; i < n; ++i) {
        const auto block = static_cast<std::uint32_t>(first + i);
        if (marks_.test(block) || (skipUsed && !blockFree(block))) continue;
        search->examine(buffer.get() + static_cast<std::size_t>(i) * blockBytes, blockBytes, block,
                        header_.sectorOfBlock(block));
      }
    }
    first += n;
  }
  context.progress->setPosition(0);
  if (context.report) context.report->addResourceLine(ReportLineKind::Plain, TextId::AnalysisFinished);
  return result;
}

}  // namespace bravik
