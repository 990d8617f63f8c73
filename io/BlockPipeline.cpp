#include "io/BlockPipeline.h"

#include <algorithm>
#include <cstring>

#include "io/CompressedImageLayout.h"
#include "io/ZeroBytes.h"

namespace bravik {

namespace {

// Blocks filled ahead per worker, so that no worker waits for the writer's reads.
constexpr std::size_t kBlocksPerWorker = 4;

}  // namespace

BlockPipeline::BlockPipeline(std::size_t blockBytes, bool compress, unsigned threads)
    : blockBytes_(blockBytes), compress_(compress) {
  const unsigned workers = compress ? threads : 0;
  slots_.resize(workers == 0 ? 1 : workers * kBlocksPerWorker + 2);
  for (Slot& s : slots_) {
    s.raw.resize(blockBytes);
    if (compress) s.packed.resize(blockBytes);
  }
  if (compress) {
    // Most of an empty volume: a full block of zeros is packed once and copied from then on.
    const std::vector<std::uint8_t> zeros(blockBytes, 0);
    std::vector<std::uint8_t> packed(blockBytes);
    packed.resize(deflater_.deflate(zeros.data(), blockBytes, packed.data()));
    packedZeros_ = std::move(packed);
  }
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

BlockPipeline::~BlockPipeline() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool BlockPipeline::packedZeros(Slot& block) const {
  if (!compress_ || packedZeros_.empty() || block.rawBytes != blockBytes_ ||
      !allZeroBytes(block.raw.data(), block.rawBytes))
    return false;
  std::memcpy(block.packed.data(), packedZeros_.data(), packedZeros_.size());
  block.packedBytes = packedZeros_.size();
  return true;
}

void BlockPipeline::pack(Slot& block, BlockDeflater& deflater) const {
  block.packedBytes = compress_ ? deflater.deflate(block.raw.data(), block.rawBytes, block.packed.data()) : 0;
}

void BlockPipeline::submit(std::size_t bytes) {
  Slot& block = slot(next_);
  block.rawBytes = std::min(bytes, blockBytes_);
  // A block of zeros costs a copy, less than handing it to a worker.
  const bool packed = packedZeros(block);
  if (!packed && workers_.empty()) pack(block, deflater_);
  if (workers_.empty()) {
    block.state = State::Ready;
    ++next_;
    return;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    block.state = packed ? State::Ready : State::Queued;
    ++next_;
  }
  if (!packed) queued_.notify_one();
}

StoredBlock BlockPipeline::front() {
  Slot& block = slot(oldest_);
  if (!workers_.empty()) {
    // While the oldest block is not ready the writer compresses a waiting one itself.
    std::unique_lock<std::mutex> hold(lock_);
    while (block.state != State::Ready) {
      if (!packClaimed(hold, deflater_)) ready_.wait(hold);
    }
  }
  if (block.packedBytes != 0) return {block.packed.data(), block.packedBytes, true};
  return {block.raw.data(), block.rawBytes, false};
}

void BlockPipeline::pop() {
  if (workers_.empty()) {
    slot(oldest_++).state = State::Free;
    return;
  }
  std::lock_guard<std::mutex> hold(lock_);
  slot(oldest_++).state = State::Free;
}

bool BlockPipeline::packClaimed(std::unique_lock<std::mutex>& hold, BlockDeflater& deflater) {
  unclaimed_ = std::max(unclaimed_, oldest_);
  while (unclaimed_ < next_) {
    Slot& block = slot(unclaimed_++);
    if (block.state != State::Queued) continue;  // packed as it was handed on
    block.state = State::Working;
    hold.unlock();
    pack(block, deflater);
    hold.lock();
    block.state = State::Ready;
    ready_.notify_all();
    return true;
  }
  return false;
}

void BlockPipeline::work() {
  BlockDeflater deflater;
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    queued_.wait(hold, [this] { return stopping_ || unclaimed_ < next_; });
    if (stopping_) return;
    packClaimed(hold, deflater);
  }
}

}  // namespace bravik
