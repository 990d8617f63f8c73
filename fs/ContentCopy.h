#pragma once
// The copy loop of recovery: every analyser writes a found file's content through it. The
// analyser hands the content out piece by piece (bytes, a hole of so many bytes that read as
// zeros, the end, or a failure it has reported itself); the loop owns the output file: it
// creates it, writes the bytes, skips the holes (they take no disk space where the file system
// keeps holes, and a file that ends in one gets its size set at the end), asks whether to stop
// before every piece, sets the progress bar's range to the size and its position after every
// piece, and removes the file when the copy does not complete, so a stopped or failed recovery
// leaves no partial file behind.
#include <cstdint>
#include <functional>
#include <string>

#include "services/OperationReport.h"

namespace bravik {

struct RecoveryControl;

struct ContentPiece {
  enum class Kind { Bytes, Hole, End, Failed };
  Kind kind = Kind::End;
  // Bytes: `length` bytes at `bytes`, valid until the next piece is asked for. Hole: `length`
  // bytes of zeros.
  const std::uint8_t* bytes = nullptr;
  std::uint64_t length = 0;

  static ContentPiece data(const std::uint8_t* bytes, std::uint64_t length) {
    return {Kind::Bytes, bytes, length};
  }
  static ContentPiece hole(std::uint64_t length) { return {Kind::Hole, nullptr, length}; }
  static ContentPiece end() { return {Kind::End, nullptr, 0}; }
  // The source could not go on; it has added its own report lines.
  static ContentPiece failure() { return {Kind::Failed, nullptr, 0}; }
};

// Hands out the next piece of the content, from where the last one ended.
using ContentPieces = std::function<ContentPiece()>;

// Writes at most `size` bytes of the content `next` hands out to a new file at `path` (an
// existing file is replaced); a piece that reaches past `size` is cut there, and no piece is
// asked for once `size` bytes are written. The content may end before `size` (the file is then
// shorter). Returns true when the content was written up to its end or to `size`. On a stop
// request, a failed piece, an empty piece or a failed write the file is removed and the result
// is false. A file that cannot be created or written gets a report line naming it (of
// `failureKind`) and the system's reason.
bool copyContent(const ContentPieces& next, std::uint64_t size, const std::string& path,
                 RecoveryControl* job, OperationReport* report,
                 ReportLineKind failureKind = ReportLineKind::Error);

}  // namespace bravik
