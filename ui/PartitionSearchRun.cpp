/*
 * Runs one partition search per call to start on a std::thread, which stop, join or the destructor
 * joins. The worker owns the search until it clears running_; the user-interface thread polls
 * running(), progress() and result() and gets each partition through a queued call.
 */
#include "ui/PartitionSearchRun.h"

#include <system_error>

#include "io/DiskSource.h"
#include "ui/UiThread.h"

namespace bravik::ui {

PartitionSearchRun::PartitionSearchRun(QObject* parent) : QObject(parent) {}

PartitionSearchRun::~PartitionSearchRun() { stop(); }

bool PartitionSearchRun::start(Ref<DiskInfo> disk, Ref<SectorSource> source, std::uint64_t first,
                               std::uint64_t last, std::uint32_t scanFlags, SearchState& state) {
  // A finished thread may still be joinable; join reaps it before a new one is assigned, since
  // assigning to a joinable std::thread terminates the program.
  if (running_.load() || !disk || !source) return false;
  join();
  source_ = std::move(source);
  cancel_.store(false);
  result_.store(0);
  progress_.total.store(0);
  progress_.position.store(0);
  progress_.megabytes.store(0);
  PartitionSearchRequest request;
  request.first = first;
  request.last = last;
  request.scanFlags = scanFlags;
  request.cancel = &cancel_;
  request.progress = &progress_;
  // Each admitted partition reaches the user-interface thread as a queued call to this object.
  request.target = [this](const Ref<PartitionInfo>& partition) {
    postToUi(this, [this, partition] { emit partitionAdded(partition); });
  };
  // Set before the thread starts so that running() is already true when start returns true.
  running_.store(true);
  try {
    thread_ = std::thread([this, disk, request, &state] {
      auto& diskSource = static_cast<DiskSource&>(*source_);
      // The result is stored before running_ is cleared, so once running() reads false, result()
      // holds the final code.
      result_.store(SearchPartitions(diskSource, *disk, request, state));
      diskSource.Close();
      running_.store(false);
    });
  } catch (const std::system_error&) {
    running_.store(false);
    source_->Close();
    source_ = nullptr;
    return false;
  }
  return true;
}

void PartitionSearchRun::stop() {
  cancel_.store(true);
  join();
}

void PartitionSearchRun::join() {
  if (thread_.joinable()) thread_.join();
  // The source is dropped only after the join, which keeps it alive for the worker's whole run.
  source_ = nullptr;
}

}  // namespace bravik::ui
