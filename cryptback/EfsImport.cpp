/*
 * Opens the backup, seeks to the end for its size and parses it whole through a reader over the
 * same ifstream. It then creates the destination through EfsRawTarget and writes every segment of
 * the main stream, padded bytes included. Last, finish attaches the metadata with the trailing
 * padding count. Any failure after creation discards the target, and the outcome's step records
 * where the import stopped.
 */
#include "cryptback/EfsImport.h"

#include <fstream>
#include <vector>

#include "cryptback/EfsBackup.h"
#include "platform/EfsRawVolume.h"
#include "platform/ErrorMapping.h"

namespace bravik::cryptback {

namespace {

constexpr ResultCode kInvalidData = 13;  // ERROR_INVALID_DATA

}  // namespace

ImportOutcome importEfsBackup(const std::string& source, const std::string& destination) {
  ImportOutcome outcome;
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    outcome.step = ImportOutcome::Step::SourceUnreadable;
    outcome.code = platform::lastError();
    return outcome;
  }
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::uint64_t>(in.tellg());
  const BackupReader read = [&in](std::uint64_t offset, void* out, std::size_t length) {
    // Clearing the state lets a seek work again after an earlier read hit the end of the file.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(length));
    // A read counts as done only when every requested byte arrived.
    return in.gcount() == static_cast<std::streamsize>(length);
  };
  EfsBackup backup;
  if (!parseEfsBackup(size, read, backup, outcome.detail)) {
    outcome.step = ImportOutcome::Step::BadBackup;
    // A refused backup carries the invalid-data code, with the parser's reason in detail.
    outcome.code = kInvalidData;
    return outcome;
  }

  platform::EfsRawTarget target;
  if (const ResultCode created = target.create(destination); failed(created)) {
    outcome.step = ImportOutcome::Step::DestinationNotCreated;
    outcome.code = created;
    return outcome;
  }
  std::uint32_t padding = 0;
  std::vector<char> buffer;
  for (const EfsStream& stream : backup.streams) {
    if (!stream.name.empty()) {
      ++outcome.skippedStreams;
      continue;
    }
    for (const EfsSegment& segment : stream.segments) {
      // The whole padded length of the segment is written, not just its data size.
      buffer.resize(segment.padded);
      ResultCode code = read(segment.at, buffer.data(), buffer.size()) ? rc::Ok : kInvalidData;
      if (succeeded(code)) code = target.write(std::string_view(buffer.data(), buffer.size()));
      if (failed(code)) {
        target.discard();
        outcome.step = ImportOutcome::Step::WriteFailed;
        outcome.code = code;
        return outcome;
      }
    }
    // The padding of the last unnamed stream is kept, since named streams skip this line. Size
    // 1000 with padded 1024 gives 24; with no main stream it stays 0.
    padding = static_cast<std::uint32_t>(stream.padded - stream.size);
  }
  if (const ResultCode finished = target.finish(padding, backup.metadata); failed(finished)) {
    target.discard();
    outcome.step = ImportOutcome::Step::WriteFailed;
    outcome.code = finished;
  }
  return outcome;
}

}  // namespace bravik::cryptback
