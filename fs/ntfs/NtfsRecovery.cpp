// Recovery of a file's data from its record: every $DATA stream (the unnamed one, and the named
// ones when asked), written unit by unit through the run lists, with sparse units left as holes
// (they read as zeros) and compressed units decoded; resident streams are copied in pieces.
// Encrypted files are written as their raw stream into a backup file beside an empty output file.
#include <algorithm>
#include <filesystem>

#include "services/OperationReport.h"
#include "fs/ntfs/EfsRawStream.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "base/Utf16Text.h"
#include "platform/EncryptedFileApi.h"
#include "platform/WriteOnlyFile.h"

namespace bravik {

using namespace ntfs;

namespace {

constexpr std::size_t kMaxPathLength = 2048;
constexpr std::uint32_t kChunkPiece = 65536;
constexpr std::uint32_t kProgressUnits = 102;

void removeOutput(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// The progress range for a stream of `size` bytes, and the shift that maps bytes onto it.
std::uint32_t progressShift(std::uint64_t size) { return size > 0x0FFFFFFF ? 8 : 0; }

}  // namespace

struct NtfsAnalyzer::Stream {
  std::u16string name;
  bool named = false;
  std::uint64_t size = 0;
  AttrName attrName() const { return named ? &name : nullptr; }
};

namespace {

// The streams of `record` in record order; false when a size or a name cannot be had (the
// streams found before stay).
template <typename Stream>
void enumerateStreams(const FileRecord& record, bool withStreams, std::vector<Stream>& streams) {
  if (!record.listEntries().empty()) {
    for (const ListEntry& entry : record.listEntries()) {
      if (entry.type > AttrData) break;
      if (entry.type != AttrData || entry.firstVcn != 0) continue;
      if (entry.nameLength != 0 && !withStreams) continue;
      Stream stream;
      stream.named = entry.nameLength != 0;
      for (std::uint8_t i = 0; i < entry.nameLength; ++i)
        stream.name += static_cast<char16_t>(entry.name[2 * i] | (entry.name[2 * i + 1] << 8));
      std::uint64_t allocated = 0;
      if (!record.sizes(AttrData, stream.attrName(), stream.size, allocated)) return;
      streams.push_back(std::move(stream));
    }
    return;
  }
  record.forEachAttribute([&](std::uint32_t type, const Attribute& a) {
    if (type > AttrData || !a) return false;
    if (type != AttrData) return true;
    if (a.nameLength() != 0 && !withStreams) return true;
    Stream stream;
    stream.named = a.nameLength() != 0;
    const std::uint8_t* units = a.name();
    if (stream.named && !units) return false;
    for (std::uint8_t i = 0; i < a.nameLength(); ++i)
      stream.name += static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
    stream.size = a.nonResident() ? a.dataSize() : a.valueLength();
    streams.push_back(std::move(stream));
    return true;
  });
}

// Writes the raw stream of an encrypted file as its backup file beside `outputPath`. A failure
// is reported with its system text; a partly written backup file stays.
bool writeEncrypted(FileRecord& record, std::vector<EfsDataStream> streams, const std::string& outputPath,
                    RecoveryControl* job, OperationReport* report) {
  EfsRawStream raw(record, std::move(streams), job, report);
  platform::EncryptedFileApi api;
  ResultCode error = api.openForImport(outputPath);
  if (succeeded(error))
    error = api.writeRaw([&raw](std::uint8_t* buffer, std::uint32_t& length) { return raw.produce(buffer, length); });
  api.close();
  if (failed(error) && report) report->addSystemError(error);
  return succeeded(error);
}

}  // namespace

bool NtfsAnalyzer::writeUnits(FileRecord& record, const std::vector<Attribute>& parts,
                              std::uint64_t size, platform::WriteOnlyFile& file,
                              RecoveryControl* job, OperationReport* report) {
  const std::uint32_t shift = progressShift(size);
  const std::size_t clusterBytes = bytesPerCluster();
  std::vector<std::uint8_t> buffer(kUnitClusters * clusterBytes);
  std::uint64_t written = 0;
  std::uint32_t units = 0;
  // Bytes past the initialised size are zeros whatever their clusters hold.
  const std::uint64_t initialized = parts.front().firstVcn() == 0 ? parts.front().initializedSize() : size;
  // Zeros are skipped, not written, so the file has holes where the stream has no data; a file
  // that ends in one gets its size set at the end.
  bool endsInHole = false;
  auto done = [&](ResultCode error, std::uint64_t count, bool hole) {
    if (failed(error) && report) report->addSystemError(error);
    written += count;
    endsInHole = hole;
    return succeeded(error);
  };
  auto write = [&](const std::uint8_t* from, std::size_t count) {
    return done(file.write(std::string_view(reinterpret_cast<const char*>(from), count)), count, false);
  };
  auto zeros = [&](std::uint64_t count) { return done(file.skip(count), count, true); };
  for (const Attribute& part : parts) {
    std::vector<DataRun> runs;
    if (!part.runs(runs)) {
      if (report) report->addResourceLine(ReportLineKind::Error, TextStreamMissing);
      return false;
    }
    const std::uint64_t end = runs.empty() ? part.firstVcn() : runs.back().end();
    // Clusters no part describes read as zeros.
    const std::uint64_t partStart = part.firstVcn() > size / clusterBytes ? size : part.firstVcn() * clusterBytes;
    if (written < partStart && !zeros(partStart - written)) return false;
    for (std::uint64_t vcn = part.firstVcn(); vcn < end && written < size;) {
      if (job && job->cancelled()) return true;
      CompressionUnit unit;
      if (!unitAt(runs, part.firstVcn(), vcn, unit, part.mayHoldCompressedUnits())) break;
      const std::size_t skip = static_cast<std::size_t>(vcn - unit.firstVcn) * clusterBytes;
      // A part holds only its own clusters, even when its last unit is cut short.
      const std::uint64_t unitEnd = std::min(
          unit.firstVcn + kUnitClusters * (unit.kind == CompressionUnit::Sparse ? unit.sparseUnits : 1), end);
      const std::uint64_t want = std::min<std::uint64_t>((unitEnd - vcn) * clusterBytes, size - written);
      if (unit.kind == CompressionUnit::Sparse || written >= initialized) {
        if (!zeros(want)) return false;
      } else {
        if (failed(record.readUnit(unit, buffer.data(), report))) return false;
        if (written + want > initialized)
          std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(skip + (initialized - written)),
                    buffer.begin() + static_cast<std::ptrdiff_t>(skip + want), 0);
        // Clusters of a plain unit that no data run holds are holes too. Both ends of every
        // piece but the last lie on cluster bounds.
        auto hole = [&](std::size_t at) {
          return unit.kind == CompressionUnit::Plain && unit.lcns[at / clusterBytes] < 0;
        };
        const std::size_t stop = skip + static_cast<std::size_t>(want);
        for (std::size_t at = skip; at < stop;) {
          std::size_t next = std::min(stop, at + clusterBytes);
          while (next < stop && hole(next) == hole(at)) next = std::min(stop, next + clusterBytes);
          if (!(hole(at) ? zeros(next - at) : write(buffer.data() + at, next - at))) return false;
          at = next;
        }
      }
      vcn = unitEnd;
      if (++units % kProgressUnits == 0 && job && job->progress)
        job->progress->setPosition(static_cast<std::uint32_t>(written >> shift));
    }
  }
  // A stream whose runs end before its size reads as zeros past them.
  if (written < size && !zeros(size - written)) return false;
  return !endsInHole || done(file.setSize(written), 0, true);
}

bool NtfsAnalyzer::writeStream(FileRecord& record, const Stream& stream, const std::string& path,
                               RecoveryControl* job, OperationReport* report) {
  platform::WriteOnlyFile file;
  ResultCode error = file.create(path);
  if (failed(error)) {
    if (report) {
      report->addResourceLine(ReportLineKind::Warning, TextCannotCreate, {path});
      report->addSystemError(error);
    }
    return false;
  }
  if (stream.size == 0) return true;
  const std::uint32_t shift = progressShift(stream.size);
  if (job && job->progress) job->progress->setRange(static_cast<std::uint32_t>(stream.size >> shift));
  bool resident = false;
  const std::vector<Attribute> parts = record.parts(AttrData, stream.attrName(), resident);
  if (!parts.empty()) return writeUnits(record, parts, stream.size, file, job, report);
  if (!resident) {
    if (report) report->addResourceLine(ReportLineKind::Error, TextStreamMissing);
    return false;
  }
  // Resident streams: pieces through readData.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kChunkPiece, stream.size)));
  for (std::uint64_t written = 0; written < stream.size;) {
    if (job && job->cancelled()) return true;
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(buffer.size(), stream.size - written));
    const std::uint32_t got = record.readData(AttrData, stream.attrName(), buffer.data(), written, want, report);
    if (got != want) return false;
    error = file.write(std::string_view(reinterpret_cast<const char*>(buffer.data()), got));
    if (failed(error)) {
      if (report) report->addSystemError(error);
      return false;
    }
    written += got;
    if (job && job->progress) job->progress->setPosition(static_cast<std::uint32_t>(written >> shift));
  }
  return true;
}

bool NtfsAnalyzer::recoverFile(const DataLocation& location, std::uint64_t size,
                               const std::string& outputPath, bool withStreams,
                               RecoveryControl* job, OperationReport* report) {
  if (location.kind() == SectorRuns) {
    if (!location.runs()) return false;
    return writeRunListFile(outputPath, size, *location.runs(), job, report);
  }
  FileRecord record(*this);
  if (failed(loadRecord(location, record, report))) return false;
  if (location.kind() == AnalyserLocation0 && record.hasAttributeList()) return false;
  std::uint64_t encryptedSize = 0, allocated = 0;
  record.sizes(AttrLoggedUtilityStream, nullptr, encryptedSize, allocated);
  if (outputPath.size() >= kMaxPathLength) {
    if (report) report->addResourceLine(ReportLineKind::Error, TextPathTooLong, {outputPath});
    return false;
  }
  {
    platform::WriteOnlyFile file;
    const ResultCode error = file.create(outputPath);
    if (failed(error)) {
      if (report) {
        report->addResourceLine(ReportLineKind::Error, TextCannotCreate, {outputPath});
        report->addSystemError(error);
      }
      return false;
    }
  }
  std::vector<Stream> streams;
  enumerateStreams(record, withStreams, streams);
  if (streams.empty()) return true;
  if (encryptedSize != 0) {
    // The empty output file stays beside the backup file and receives the entry's times.
    std::vector<EfsDataStream> raw;
    for (const Stream& stream : streams) raw.push_back({stream.name, stream.named, stream.size});
    if (!writeEncrypted(record, std::move(raw), outputPath, job, report) || (job && job->cancelled())) {
      removeOutput(outputPath);
      return false;
    }
    return true;
  }
  for (const Stream& stream : streams) {
    const std::string path = stream.named ? outputPath + ":" + utf16ToUtf8(stream.name) : outputPath;
    if (writeStream(record, stream, path, job, report)) continue;
    if (!stream.named) {
      removeOutput(outputPath);
      return false;
    }
    // A named stream that cannot be written does not cost the file.
    if (report) {
      report->addResourceLine(ReportLineKind::Warning, TextStreamNotWritten);
      if (job && !job->streamFailureReported) report->addResourceLine(ReportLineKind::Warning, TextNoNamedStreams);
    }
    if (job) job->streamFailureReported = true;
    break;
  }
  if (job && job->cancelled()) {
    removeOutput(outputPath);
    return false;
  }
  return true;
}

}  // namespace bravik
