/*
 * Writes an image by reading the input in chunks that never exceed one compressed block or the
 * room left in the current target part, submitting each chunk to a BlockPipeline and writing the
 * oldest block whenever the pipeline is full. A deque of sector counts runs alongside the
 * pipeline, so each written block knows how many input sectors it holds. run() creates the target,
 * fills it, writes out what is still queued, then finishes the target and the bad-sector list.
 */
#include "app/ImageWriter.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "base/Prompter.h"
#include "base/TextFormat.h"
#include "io/CompressedImageLayout.h"
#include "io/ImageChunkRead.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik {

namespace {

// A full disk is offered a retry this many times for one block before the image gives up.
constexpr int kMaxRetries = 1000;
// From 2^31 sectors on, the progress range and position are both shifted right by 8 so they fit
// the 32-bit sink; 2^33 sectors give a range of 2^25.
constexpr std::uint64_t kLargeSource = 1ull << 31;

bool diskFull(ResultCode error) {
  return error == rc::WinNotEnoughMemory || error == rc::WinOutOfMemory || error == rc::WinHandleDiskFull ||
         error == rc::WinDiskFull;
}

void showError(const std::string& text) {
  prompter().messageBox(text, resourceText(TextId::DiskImageCaption), MessageIcon::Error, MessageButtons::Ok);
}

class Writer {
 public:
  Writer(ImageInput& input, ImageTarget& target, BadSectorList& bad, const ImageWriteControl& control)
      : input_(input), target_(target), bad_(bad), control_(control),
        bytesPerSector_(input.bytesPerSector()),
        pipeline_(static_cast<std::size_t>(kCompressedImageBlockSectors) * bytesPerSector_, control.compress,
                  control.threads) {}

  ImageWriteOutcome run();

 private:
  bool cancelled() const { return control_.cancel && control_.cancel->load(); }
  // Reads the next chunk into the pipeline; false when the image stops.
  bool readChunk(std::uint64_t first, std::uint32_t count);
  // Writes the oldest block; false when the image stops.
  bool writeOldest();
  void showProgress();

  ImageInput& input_;
  ImageTarget& target_;
  BadSectorList& bad_;
  const ImageWriteControl& control_;
  std::uint32_t bytesPerSector_;
  BlockPipeline pipeline_;
  std::deque<std::uint32_t> queuedSectors_;  // the sectors of each block in the pipeline
  ImageWriteOutcome outcome_;
  bool writeFailed_ = false;
};

ImageWriteOutcome Writer::run() {
  const std::uint64_t total = input_.totalSectors();
  if (const ResultCode error = target_.create()) {
    showError(resourceText(TextId::ImageNotWritten));
    outcome_.error = error;
    return outcome_;
  }
  outcome_.created = true;
  bad_.removeOld();
  if (control_.progress) {
    control_.progress->setRange(static_cast<std::uint32_t>(total >= kLargeSource ? total >> 8 : total));
    control_.progress->setPosition(0);
  }
  std::uint64_t position = 0;
  // Each pass does one of three things: it writes the oldest block when the pipeline is full, so
  // reading never runs ahead of the pipeline's capacity; it begins a new part; or it reads one
  // chunk. The cancel flag is checked before every pass.
  while (outcome_.error == 0 && position < total && !cancelled()) {
    if (pipeline_.full()) {
      if (!writeOldest()) break;
      continue;
    }
    if (target_.room() == 0) {
      if (const ResultCode error = target_.beginPart()) {
        showError(resourceText(TextId::ImageNotWritten));
        outcome_.error = error;
        break;
      }
    }
    // A chunk never crosses a part boundary: with 1000 sectors left and room for 50, 50 are read,
    // and the next pass sees room 0 and begins a new part.
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        {std::uint64_t{kCompressedImageBlockSectors}, total - position, target_.room()}));
    if (!readChunk(position, count)) break;
    position += count;
  }
  // The chunks read before a stop or a read error are written as well.
  while (!writeFailed_ && !pipeline_.empty() && writeOldest()) {
  }
  // Both are finished even after a failure; their error is shown only when nothing failed earlier,
  // and the target's error comes first.
  const ResultCode finished = target_.finish();
  const ResultCode listed = bad_.finish();
  if (outcome_.error == 0 && (finished != 0 || listed != 0)) {
    outcome_.error = finished != 0 ? finished : listed;
    showError(formatText(resourceText(TextId::ImageWriteFailed), {outcome_.error}));
  }
  outcome_.badSectors = bad_.count();
  return outcome_;
}

bool Writer::readChunk(std::uint64_t first, std::uint32_t count) {
  std::uint8_t* buffer = pipeline_.input();
  // readImageChunk fills in and lists unreadable sectors, so only a real read error or a failed
  // listing stops the image here.
  const ChunkRead chunk = readImageChunk(input_, first, count, buffer, bad_);
  if (chunk.readError != 0) {
    showError(formatText(resourceText(TextId::ImageReadFailed), {chunk.readError, chunk.delivered, count}));
    outcome_.error = chunk.readError;
    return false;
  }
  if (chunk.listError != 0) {
    showError(formatText(resourceText(TextId::ImageWriteFailed), {chunk.listError}));
    outcome_.error = chunk.listError;
    return false;
  }
  std::size_t bytes = static_cast<std::size_t>(count) * bytesPerSector_;
  // A compressed image's last block is padded with zero sectors to the full 128.
  if (control_.compress && count < kCompressedImageBlockSectors) {
    // With 512-byte sectors and a last chunk of 40 sectors, 20480 bytes are read, and 45056 zero
    // bytes bring the block to 65536.
    const std::size_t full = static_cast<std::size_t>(kCompressedImageBlockSectors) * bytesPerSector_;
    std::memset(buffer + bytes, 0, full - bytes);
    bytes = full;
  }
  pipeline_.submit(bytes);
  // One count is pushed per submitted block, which keeps queuedSectors_ in step with the pipeline;
  // writeOldest pops both together.
  queuedSectors_.push_back(count);
  return true;
}

bool Writer::writeOldest() {
  const StoredBlock block = pipeline_.front();
  const std::uint32_t sectors = queuedSectors_.front();
  // A full disk is retried while the user answers Yes and fewer than kMaxRetries retries have been
  // made. Any other error is shown once, and writeFailed_ stops run() from writing the blocks
  // still queued.
  for (int tries = 0;; ++tries) {
    const ResultCode error = target_.write(block, sectors);
    if (error == 0) break;
    const bool retry = diskFull(error) && tries < kMaxRetries &&
                       prompter().messageBox(resourceText(TextId::ImageDiskFull),
                                             resourceText(TextId::DiskImageCaption), MessageIcon::Error,
                                             MessageButtons::YesNo) == PromptAnswer::Yes;
    if (retry) continue;
    if (!diskFull(error)) showError(formatText(resourceText(TextId::ImageWriteFailed), {error}));
    outcome_.error = error;
    writeFailed_ = true;
    return false;
  }
  // Only a written block leaves the pipeline and counts toward imagedSectors.
  pipeline_.pop();
  queuedSectors_.pop_front();
  outcome_.imagedSectors += sectors;
  showProgress();
  return true;
}

void Writer::showProgress() {
  if (!control_.progress) return;
  const std::uint64_t total = input_.totalSectors();
  const std::uint64_t done = outcome_.imagedSectors;
  control_.progress->setPosition(static_cast<std::uint32_t>(total >= kLargeSource ? done >> 8 : done));
}

}  // namespace

ImageWriteOutcome writeImage(ImageInput& input, ImageTarget& target, BadSectorList& bad,
                             const ImageWriteControl& control) {
  // Without a sector size no Writer is built and nothing is created, so the outcome keeps all its
  // defaults.
  if (input.bytesPerSector() == 0) return {};
  Writer writer(input, target, bad, control);
  return writer.run();
}

}  // namespace bravik
