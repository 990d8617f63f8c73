// Tape-format backup files: a chain of descriptor blocks, each followed by its streams. The
// padding stream ("SPAD") closes a block; the file ends after the last one that was read whole.
#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr char kBlockIds[][5] = {"TAPE", "SSET", "VOLB", "DIRB", "FILE",
                                 "CFIL", "ESPB", "ESET", "EOTM", "SFMB"};
// A file's descriptor block lies inside a backup, never at its start.
constexpr char kMidFileBlock[] = "FILE";

// A descriptor block: id, 32-bit attributes, 16-bit offset of its first stream, and a common
// header that takes up at least 52 bytes.
constexpr std::uint32_t kSmallestFirstStreamOffset = 52;
// A stream: id, 32-bit attributes, 64-bit data length, 6 more header bytes, then the data,
// padded to a multiple of 4 bytes.
constexpr std::uint64_t kStreamLengthLimit = 25ull << 32;
constexpr std::uint64_t kStreamHeaderRest = 6;
constexpr char kPaddingStream[] = "SPAD";
// Each step moves at least 4 bytes on, so the available bytes bound the walk; this caps it.
constexpr std::uint32_t kMaxSteps = 0x400000;

bool isBlockId(const std::uint8_t* id) {
  for (const auto& blockId : kBlockIds)
    if (hasText(id, blockId)) return true;
  return false;
}

bool isStreamId(const std::uint8_t* id) {
  for (int i = 0; i < 4; ++i) {
    const bool digit = id[i] >= '0' && id[i] <= '9';
    const bool capital = id[i] >= 'A' && id[i] <= 'Z';
    if (!digit && !capital) return false;
  }
  return true;
}

// The descriptor block whose id the walk has just read: moves to its first stream.
bool enterBlock(FileWalk& walk) {
  const std::uint64_t start = walk.position() - 4;
  std::uint8_t fields[6];  // attributes, first stream offset
  if (!walk.read(fields, sizeof fields)) return false;
  const std::uint16_t firstStream = le16(fields + 4);
  return firstStream >= kSmallestFirstStreamOffset && walk.seek(start + firstStream);
}

// The stream whose id the walk has just read: moves past its header and padded data.
bool skipStream(FileWalk& walk) {
  std::uint8_t fields[12];  // attributes, data length
  if (!walk.read(fields, sizeof fields)) return false;
  const std::uint64_t length = le64(fields + 4);
  if (length >= kStreamLengthLimit) return false;
  const std::uint64_t rest = (length + kStreamHeaderRest + 3) & ~std::uint64_t{3};
  return walk.skip(rest);
}

}  // namespace

SIGPROBE_CHECK(checkNtBackup) {
  *startOffset = 0;
  return length > 31 && isBlockId(bytes) && !hasText(bytes, kMidFileBlock);
}

SIGPROBE_PROCESSOR(processNtBackup) {
  FileWalk walk(reader);
  std::uint64_t end = 0;
  for (std::uint32_t step = 0; step < kMaxSteps; ++step) {
    std::uint8_t id[4];
    if (!walk.read(id, sizeof id)) break;
    if (isBlockId(id)) {
      if (!enterBlock(walk)) break;
      continue;
    }
    if (step == 0 || !isStreamId(id) || !skipStream(walk)) break;
    if (hasText(id, kPaddingStream)) end = walk.position();
  }
  return walk.finish(result, end);
}

}  // namespace sigprobe
