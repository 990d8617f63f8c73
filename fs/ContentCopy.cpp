#include "fs/ContentCopy.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "fs/RecoveryControl.h"
#include "platform/WriteOnlyFile.h"
#include "services/TextIds.h"

namespace bravik {

namespace {

// The progress bar counts bytes, shifted right until the size fits in this many.
constexpr std::uint64_t kProgressLimit = 0x0FFFFFFF;

std::uint32_t progressShift(std::uint64_t size) {
  std::uint32_t shift = 0;
  while ((size >> shift) > kProgressLimit) ++shift;
  return shift;
}

void reportFailure(OperationReport* report, ReportLineKind kind, std::uint32_t textId,
                   const std::string& path, ResultCode error) {
  if (!report) return;
  report->addResourceLine(kind, textId, {path});
  report->addSystemError(error);
}

// Writes one piece (bytes, or a hole skipped over) of `length` bytes.
ResultCode writePiece(platform::WriteOnlyFile& file, const ContentPiece& piece,
                      std::uint64_t length) {
  if (piece.kind == ContentPiece::Kind::Hole) return file.skip(length);
  return file.write(std::string_view(reinterpret_cast<const char*>(piece.bytes),
                                     static_cast<std::size_t>(length)));
}

}  // namespace

bool copyContent(const ContentPieces& next, std::uint64_t size, const std::string& path,
                 RecoveryControl* job, OperationReport* report, ReportLineKind failureKind) {
  platform::WriteOnlyFile file;
  ResultCode error = file.create(path);
  if (failed(error)) {
    reportFailure(report, failureKind, TextId::FileNotCreated, path, error);
    return false;
  }
  ProgressSink* progress = job ? job->progress : nullptr;
  const std::uint32_t shift = progressShift(size);
  if (progress) progress->setRange(static_cast<std::uint32_t>(size >> shift));
  std::uint64_t written = 0;
  bool endsInHole = false;
  bool complete = size == 0;
  // Every pass writes at least one byte or leaves the loop, so it ends after `size` passes.
  while (written < size) {
    if (job && job->cancelled()) break;
    const ContentPiece piece = next();
    if (piece.kind == ContentPiece::Kind::End) {
      complete = true;
      break;
    }
    if (piece.kind == ContentPiece::Kind::Failed || piece.length == 0) break;
    const std::uint64_t length = std::min(piece.length, size - written);
    error = writePiece(file, piece, length);
    if (failed(error)) {
      reportFailure(report, failureKind, TextId::FileNotWritten, path, error);
      break;
    }
    written += length;
    endsInHole = piece.kind == ContentPiece::Kind::Hole;
    complete = written == size;
    if (progress) progress->setPosition(static_cast<std::uint32_t>(written >> shift));
  }
  // Skipped bytes at the end are not part of the file until its size covers them.
  if (complete && endsInHole) {
    error = file.setSize(written);
    if (failed(error)) {
      reportFailure(report, failureKind, TextId::FileNotWritten, path, error);
      complete = false;
    }
  }
  file.close();
  if (!complete) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  return complete;
}

}  // namespace bravik
