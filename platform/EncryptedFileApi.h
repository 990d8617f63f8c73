#pragma once
// The writer of an encrypted file's raw stream (the backup form of an encrypted file: its
// encrypted data and key metadata as one stream, produced by the file system's analyser).
//
// Linux has no system interface that turns such a stream back into an encrypted file, so the
// stream is always written as a backup file: the output path with ".$efs" appended, created
// anew (an existing file is truncated). The caller keeps the plain output path, empty, beside
// it. A producer hands the stream out piece by piece.
//
// REQUIRES: one thread at a time per instance; every file written has its own instance.
#include <cstdint>
#include <functional>
#include <string>

#include "base/ResultCode.h"
#include "platform/WriteOnlyFile.h"

namespace bravik::platform {

// Fills up to `length` bytes of `buffer` and sets `length` to the bytes filled. Returns 0 or an
// error code; 0 bytes or an error ends the stream.
using RawStreamProducer = std::function<ResultCode(std::uint8_t* buffer, std::uint32_t& length)>;

class EncryptedFileApi {
 public:
  // What the producer is asked for at a time.
  static constexpr std::uint32_t kPieceBytes = 0x4000;
  static constexpr const char* kBackupExtension = ".$efs";

  // Creates the backup file for `path`. Returns 0 or the Windows error number of the failure.
  ResultCode openForImport(const std::string& path);
  // Writes what `producer` hands out until it hands out 0 bytes or fails. Returns 0, the
  // producer's error, or the Windows error number of a failed write (6 when nothing is open).
  ResultCode writeRaw(const RawStreamProducer& producer);
  void close() { file_.close(); }

 private:
  WriteOnlyFile file_;
};

}  // namespace bravik::platform
