// Windows programs and libraries: a PE image behind its MZ stub. The image ends where the
// section whose raw data lies last ends; the DLL flag of the file header tells a library from a
// program.
#include <algorithm>
#include <cstring>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint32_t kStubSize = 64;
constexpr std::uint32_t kPeOffsetField = 60;
// "PE" 00 00 and the 20-byte file header.
constexpr std::uint32_t kPeHeaderSize = 24;
constexpr std::uint8_t kPeSignature[4] = {'P', 'E', 0, 0};
constexpr std::uint32_t kCharacteristicsField = 22;
constexpr std::uint16_t kDllFlag = 0x2000;
constexpr std::uint32_t kMaxPeOffset = 0x10000;
constexpr std::uint32_t kSectionHeaderSize = 40;
constexpr std::uint64_t kMaxSize = 100ull << 20;

// An MZ file whose PE header, when the bytes reach it, has the DLL flag as `library` says.
bool checkImage(const std::uint8_t* bytes, std::uint32_t length, bool library) {
  if (length < kStubSize || !hasText(bytes, "MZ")) return false;
  const std::uint64_t pe = le32(bytes + kPeOffsetField);
  if (pe + kPeHeaderSize > length ||
      std::memcmp(bytes + pe, kPeSignature, sizeof kPeSignature) != 0)
    return true;
  const bool isLibrary = (le16(bytes + pe + kCharacteristicsField) & kDllFlag) != 0;
  return isLibrary == library;
}

}  // namespace

SIGPROBE_CHECK(checkExe) {
  *startOffset = 0;
  return checkImage(bytes, length, false);
}

SIGPROBE_CHECK(checkDll) {
  *startOffset = 0;
  return checkImage(bytes, length, true);
}

SIGPROBE_PROCESSOR(processExecutable) {
  FileWalk walk(reader);
  std::uint8_t stub[kStubSize];
  if (!walk.read(stub, kStubSize) || !hasText(stub, "MZ")) return false;
  const std::uint32_t pe = le32(stub + kPeOffsetField);
  if (pe > kMaxPeOffset) return false;

  std::uint8_t header[kPeHeaderSize];
  if (!walk.seek(pe) || !walk.read(header, kPeHeaderSize) ||
      std::memcmp(header, kPeSignature, sizeof kPeSignature) != 0)
    return false;
  const std::uint16_t sections = le16(header + 6);
  const std::uint16_t optionalHeaderSize = le16(header + 20);
  if (sections == 0 || optionalHeaderSize == 0 || !walk.skip(optionalHeaderSize)) return false;

  std::uint64_t end = 0;
  for (std::uint32_t i = 0; i < sections; ++i) {
    std::uint8_t section[kSectionHeaderSize];
    if (!walk.read(section, kSectionHeaderSize)) return false;
    end = std::max(end, std::uint64_t{le32(section + 20)} + le32(section + 16));
  }
  if (end > kMaxSize) return false;
  return walk.finish(result, std::min(end, walk.available()));
}

}  // namespace sigprobe
