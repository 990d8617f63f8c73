#pragma once
// The blocks of a disk image on their way to the file: the writer fills them one after the other
// and takes them back in the same order, as they are to be stored. In the compressing form,
// worker threads compress the blocks meanwhile, each on its own (zlib's compress2 at level 6
// with room for no more bytes than the block has; kept only when shorter), so what is stored is
// byte for byte what one thread compressing the blocks in turn would store; the writer compresses
// a waiting block too while the oldest is not ready. Otherwise a block is stored as it was filled.
//
// Used by one thread (the writer); the workers are its own and are joined when it goes.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "io/BlockDeflater.h"

namespace bravik {

struct StoredBlock {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  bool compressed = false;
};

class BlockPipeline {
 public:
  // Blocks of at most `blockBytes` bytes. With `compress` and `threads` > 0, that many worker
  // threads compress; with 0 the writer's thread compresses as it hands a block on.
  BlockPipeline(std::size_t blockBytes, bool compress, unsigned threads);
  ~BlockPipeline();
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // True when the oldest block must be taken before another can be filled.
  bool full() const { return next_ - oldest_ == slots_.size(); }
  // True when every block handed on has been taken.
  bool empty() const { return next_ == oldest_; }
  // The buffer of the next block (blockBytes long); not full() first.
  std::uint8_t* input() { return slot(next_).raw.data(); }
  // Hands the filled block on: the first `bytes` of input().
  void submit(std::size_t bytes);
  // The oldest block as it is to be stored, once ready; valid until pop(). Not empty() first.
  StoredBlock front();
  void pop();

 private:
  enum class State { Free, Queued, Working, Ready };
  struct Slot {
    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> packed;
    std::size_t rawBytes = 0;
    std::size_t packedBytes = 0;  // 0: stored raw
    State state = State::Free;
  };

  Slot& slot(std::uint64_t sequence) { return slots_[sequence % slots_.size()]; }
  // Packs a full block of zeros from the copy made once; false for any other block.
  bool packedZeros(Slot& block) const;
  // Compresses the block, or marks it to be stored raw.
  void pack(Slot& block, BlockDeflater& deflater) const;
  // Claims the oldest block still queued and compresses it with `deflater` (`hold` released
  // meanwhile); false when none is queued.
  bool packClaimed(std::unique_lock<std::mutex>& hold, BlockDeflater& deflater);
  void work();

  std::size_t blockBytes_;
  bool compress_;
  BlockDeflater deflater_;  // the writer's own, for blocks packed as they are handed on
  std::vector<std::uint8_t> packedZeros_;  // what a block of zeros compresses to (empty: raw)
  std::vector<Slot> slots_;
  std::uint64_t oldest_ = 0;      // the next block to take
  std::uint64_t next_ = 0;        // the next block to fill
  std::uint64_t unclaimed_ = 0;   // the next block a worker takes
  std::mutex lock_;
  std::condition_variable queued_;
  std::condition_variable ready_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace bravik
