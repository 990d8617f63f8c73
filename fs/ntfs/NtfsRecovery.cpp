// Recovery of a file's data from its record: every $DATA stream (the unnamed one, and the named
// ones when asked), written unit by unit through the run lists, with sparse units left as holes
// (they read as zeros) and compressed units decoded; resident streams are copied in pieces.
// Encrypted files are written as their raw stream into a backup file beside an empty output file.
#include <algorithm>
#include <filesystem>

#include "services/OperationReport.h"
#include "fs/ContentCopy.h"
#include "fs/ntfs/EfsRawStream.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "fs/ntfs/UnitPieces.h"
#include "base/Utf16Text.h"
#include "platform/EncryptedFileApi.h"
#include "platform/WriteOnlyFile.h"
#include "services/TextIds.h"

namespace bravik {

using namespace ntfs;

namespace {

constexpr std::size_t kMaxPathLength = 2048;
constexpr std::uint32_t kChunkPiece = 65536;

void removeOutput(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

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

// The size of an encrypted file's key metadata (its $LOGGED_UTILITY_STREAM named "$EFS"), held
// in the record itself or, behind an attribute list, in an extension record; 0 when the file has
// none, so it is not encrypted. The same attribute type under another name ("$TXF_DATA", left by
// transactional NTFS on files it touched) says nothing of encryption: such a file is recovered
// as its data.
std::uint64_t keyMetadataSize(const FileRecord& record) {
  std::uint64_t size = 0, allocated = 0;
  record.sizes(AttrLoggedUtilityStream, &kEfsStreamName, size, allocated);
  return size;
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

bool NtfsAnalyzer::writeStream(FileRecord& record, const Stream& stream, const std::string& path,
                               RecoveryControl* job, OperationReport* report) {
  constexpr ReportLineKind kFailure = ReportLineKind::Warning;
  if (stream.size == 0)
    return copyContent([] { return ContentPiece::end(); }, 0, path, job, report, kFailure);
  bool resident = false;
  const std::vector<Attribute> parts = record.parts(AttrData, stream.attrName(), resident);
  if (!parts.empty()) {
    UnitPieces units(record, parts, stream.size, bytesPerCluster(), report);
    return copyContent([&units] { return units.next(); }, stream.size, path, job, report, kFailure);
  }
  if (!resident) {
    if (report) report->addResourceLine(ReportLineKind::Error, TextId::StreamMissing);
    return false;
  }
  // Resident streams: pieces through readData.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kChunkPiece, stream.size)));
  std::uint64_t position = 0;
  auto next = [&]() {
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(buffer.size(), stream.size - position));
    const std::uint32_t got = record.readData(AttrData, stream.attrName(), buffer.data(), position, want, report);
    if (got != want) return ContentPiece::failure();
    position += got;
    return ContentPiece::data(buffer.data(), got);
  };
  return copyContent(next, stream.size, path, job, report, kFailure);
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
  const std::uint64_t encryptedSize = keyMetadataSize(record);
  if (outputPath.size() >= kMaxPathLength) {
    if (report) report->addResourceLine(ReportLineKind::Error, TextId::PathTooLong, {outputPath});
    return false;
  }
  {
    platform::WriteOnlyFile file;
    const ResultCode error = file.create(outputPath);
    if (failed(error)) {
      if (report) {
        report->addResourceLine(ReportLineKind::Error, TextId::FileNotCreated, {outputPath});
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
  // The output and the named streams' files written so far: all removed when the file fails.
  std::vector<std::string> written{outputPath};
  for (const Stream& stream : streams) {
    const std::string path = stream.named ? outputPath + ":" + utf16ToUtf8(stream.name) : outputPath;
    if (writeStream(record, stream, path, job, report)) {
      if (stream.named) written.push_back(path);
      continue;
    }
    if (!stream.named || (job && job->cancelled())) {
      for (const std::string& file : written) removeOutput(file);
      return false;
    }
    // A named stream that cannot be written does not cost the file.
    if (report) {
      report->addResourceLine(ReportLineKind::Warning, TextId::StreamNotWritten);
      if (job && !job->streamFailureReported) report->addResourceLine(ReportLineKind::Warning, TextId::NoNamedStreams);
    }
    if (job) job->streamFailureReported = true;
    break;
  }
  return true;
}

}  // namespace bravik
