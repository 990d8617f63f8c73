// The data of FAT files: the high-word search, reading, recovery and the recovery estimate,
// all over the cluster walk.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fs/ContentCopy.h"
#include "fs/fat/FatAnalyzer.h"
#include "fs/fat/FatClusterWalk.h"
#include "fs/fat/FatFileReader.h"
#include "fs/SignatureSearch.h"

namespace bravik {

namespace {

// Where the walk of a location whose first cluster is 0 starts (recovery, reading), and where
// the estimate's walk starts.
constexpr std::uint32_t kZeroStartCluster = 0x10000;
constexpr std::uint32_t kZeroStartChance = 256;

// Returns the text after the last dot of the final path component, or empty when there is none:
// "a.b/c" gives empty because the directory part is cut first, and "x.tar.gz" gives "gz".
std::string extensionOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// This applies only on FAT32, to a location of kind AnalyserLocation0 whose value fits in 16 bits,
// when file-type checks are on and the name is given. It tries clusters low, low + 0x10000, low +
// 0x20000 and so on below clusterCount, and returns the first whose start passes the signature
// checks for the name's extension as AnalyserLocation1. With no match the result is
// AnalyserLocation1 with low itself, and when any precondition fails the location comes back
// unchanged.
DataLocation FatAnalyzer::resolveHighWord(const DataLocation& location, std::uint64_t size,
                                          const std::string& name) {
  if (geometry_.fatBits != 32 || location.kind() != AnalyserLocation0 || location.value() < 0 ||
      location.value() > 0xFFFF || !options().useFileType || name.empty())
    return location;
  SignatureSearch* library = signatureSearch();
  CheckList checks;
  if (!library || !library->isBound() ||
      !library->buildChecksForExtension(extensionOf(name), checks) || checks.empty())
    return location;
  const auto low = static_cast<std::uint32_t>(location.value());
  std::vector<std::uint8_t> cluster(bytesPerCluster());
  // Only the file's own bytes are checked, so a 100-byte file tests 100 bytes of a 4096-byte
  // cluster.
  const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, cluster.size()));
  for (std::uint64_t candidate = low; candidate < geometry_.clusterCount && candidate < 0xFFFF0000u;
       candidate += 0x10000) {
    const auto c = static_cast<std::uint32_t>(candidate);
    std::uint32_t startOffset = 0;
    // Clusters 0 and 1 are not data clusters, so a low word of 0 or 1 skips its first candidate.
    if (c >= 2 && readCluster(c, cluster.data()) &&
        detectNext(checks, -1, cluster.data(), length, startOffset) != -1)
      return DataLocation(AnalyserLocation1, c);
  }
  return DataLocation(AnalyserLocation1, low);
}

// Walks the chain from firstCluster, reading only the clusters that overlap [offset, end). With
// 4096-byte clusters, offset 5000 and count 4000, the first cluster is skipped unread, the second
// gives bytes 5000..8191 to out[0..3191], and the third gives 8192..8999 to out[3192..], so 4000
// is returned. A failed cluster read stops early with what was copied so far.
std::uint32_t FatAnalyzer::readData(std::uint32_t firstCluster, std::uint64_t size,
                                    std::uint64_t offset, std::uint32_t count, std::uint8_t* out) {
  if (offset >= size) return 0;
  const std::uint64_t end = std::min<std::uint64_t>(size, offset + count);
  const std::uint64_t clusterBytes = bytesPerCluster();
  std::vector<std::uint8_t> buffer(clusterBytes);
  FatClusterWalk walk(*table_, geometry_, firstCluster, end, kZeroStartCluster);
  std::uint64_t position = 0;  // the content offset of the cluster walked to
  std::uint32_t delivered = 0;
  std::uint32_t cluster = 0;
  while (position < end && walk.next(cluster)) {
    if (position + clusterBytes > offset) {
      if (!readCluster(cluster, buffer.data())) break;
      const std::uint64_t from = std::max(offset, position);
      const std::uint64_t to = std::min(end, position + clusterBytes);
      std::memcpy(out + (from - offset), buffer.data() + (from - position), to - from);
      delivered += static_cast<std::uint32_t>(to - from);
    }
    position += clusterBytes;
  }
  return delivered;
}

bool FatAnalyzer::recoverFile(const DataLocation& location, std::uint64_t size,
                              const std::string& outputPath, bool, RecoveryControl* job,
                              OperationReport* report) {
  if (location.kind() == SectorRuns)
    return location.runs() && writeRunListFile(outputPath, size, *location.runs(), job, report);
  if (location.value() == -1) return false;
  const DataLocation resolved = resolveHighWord(location, size, fileNameOf(outputPath));
  std::vector<std::uint8_t> buffer(bytesPerCluster());
  FatClusterWalk walk(*table_, geometry_, static_cast<std::uint32_t>(resolved.value()), size,
                      kZeroStartCluster);
  // A chain that ends before the size gives a shorter file; a cluster that cannot be read (its
  // bad sectors read as zeros) fails the file.
  auto next = [&]() {
    std::uint32_t cluster = 0;
    if (!walk.next(cluster)) return ContentPiece::end();
    if (!readCluster(cluster, buffer.data())) return ContentPiece::failure();
    // Each piece points into the one shared buffer, so the next call overwrites it.
    return ContentPiece::data(buffer.data(), buffer.size());
  };
  return copyContent(next, size, outputPath, job, report);
}

std::unique_ptr<FileReader> FatAnalyzer::openStream(const DataLocation& location, std::uint64_t size,
                                                    const std::string& streamName, OperationReport*) {
  return std::make_unique<FatFileReader>(*this, location, size, streamName);
}

// Walks the whole chain without reading any data and rates it Poor when the walk does not cover
// the size or jumps between more than one group. Run lists and missing locations rate Fair, and a
// value of -1 rates Unknown.
std::int32_t FatAnalyzer::chance(const DataLocation& location, std::uint64_t size, OperationReport*) {
  if (location.kind() == SectorRuns || location.kind() == NoLocation) return ChanceFair;
  if (location.value() == -1) return ChanceUnknown;
  FatClusterWalk walk(*table_, geometry_, static_cast<std::uint32_t>(location.value()), size,
                      kZeroStartChance);
  std::uint32_t cluster = 0;
  // The loop body is empty because stepping to the end is what makes coveredSize and jumpedGroups
  // final.
  while (walk.next(cluster)) {
  }
  return !walk.coveredSize() || walk.jumpedGroups() > 1 ? ChancePoor : ChanceFair;
}

}  // namespace bravik
