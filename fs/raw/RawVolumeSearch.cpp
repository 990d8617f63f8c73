// The deep analysis of a raw area: the signature search over every cluster after the first, read
// in pieces of whole clusters. Clusters where an earlier search found a file are passed over.
#include <algorithm>
#include <memory>
#include <new>

#include "fs/SignatureSearch.h"
#include "fs/raw/RawAnalyzer.h"
#include "services/OperationReport.h"
#include "services/TextIds.h"

namespace bravik {

namespace {

// A read takes at most this many bytes of whole clusters (one cluster when it is larger).
constexpr std::uint32_t kReadBytes = 65536;
// The progress bar moves before every this many reads.
constexpr std::uint64_t kProgressEveryReads = 101;

}  // namespace

ResultCode RawAnalyzer::deepAnalyse(bool, AnalysisContext& context) {
  if (context.cancelled()) return rc::Ok;
  context.progress->setPosition(0);
  if (context.cancelled()) return rc::Ok;
  const SignatureSearch* library = signatureSearch();
  if (!library || !library->isBound()) {
    if (context.report) context.report->addResourceLine(ReportLineKind::Warning, TextId::NoSignatureLibrary);
    return rc::Ok;
  }
  const std::unique_ptr<ClusterSearch> search = library->beginSearch(*this, context, kTreeLast);
  if (!search) return rc::Ok;

  const std::uint32_t clusterBytes = bytesPerCluster();
  const std::uint32_t perRead = std::max<std::uint32_t>(1, kReadBytes / clusterBytes);
  const std::size_t bufferBytes = static_cast<std::size_t>(perRead) * clusterBytes;
  const std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[bufferBytes]);
  if (!buffer) return kNoPieceBuffer;

  // Marks and progress count clusters in 32 bits; an area beyond that is searched up to there.
  const std::uint64_t clusterCount =
      std::min<std::uint64_t>(totalSectors_ / sectorsPerCluster(), UINT32_MAX);
  context.progress->setRange(static_cast<std::uint32_t>(clusterCount));
  ResultCode result = rc::Ok;
  std::uint64_t reads = 0;
  for (std::uint64_t first = 1; first < clusterCount;) {
    if (context.cancelled()) break;
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(perRead, clusterCount - first));
    if (reads++ % kProgressEveryReads == 0)
      context.progress->setPosition(static_cast<std::uint32_t>(first - 1));
    ResultCode error = 0;
    if (!ReadClusters(first * sectorsPerCluster(), n, buffer.get(), bufferBytes, error, true)) {
      result = error;
      break;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      const auto cluster = static_cast<std::uint32_t>(first + i);
      if (marks_.test(cluster)) continue;
      search->examine(buffer.get() + static_cast<std::size_t>(i) * clusterBytes, clusterBytes,
                      cluster, static_cast<std::uint64_t>(cluster) * sectorsPerCluster());
    }
    first += n;
  }
  context.progress->setPosition(0);
  if (context.report) context.report->addResourceLine(ReportLineKind::Plain, TextId::AnalysisFinished);
  return result;
}

}  // namespace bravik
