#include "platform/EncryptedFileApi.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace bravik::platform {

ResultCode EncryptedFileApi::openForImport(const std::string& path) {
  return file_.create(path + kBackupExtension);
}

ResultCode EncryptedFileApi::writeRaw(const RawStreamProducer& producer) {
  if (!file_.isOpen()) return rc::WinInvalidHandle;
  std::vector<std::uint8_t> buffer(kPieceBytes);
  // Every pass writes at least one byte of the producer's stream, which is finite.
  for (;;) {
    std::uint32_t length = kPieceBytes;
    const ResultCode error = producer(buffer.data(), length);
    if (failed(error)) return error;
    if (length == 0) return rc::Ok;
    // A producer that claims more than it was asked for is held to what it was asked for.
    length = std::min(length, kPieceBytes);
    const ResultCode written =
        file_.write(std::string_view(reinterpret_cast<const char*>(buffer.data()), length));
    if (failed(written)) return written;
  }
}

}  // namespace bravik::platform
