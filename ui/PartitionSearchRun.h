#pragma once
// One lost-partition search on a thread of its own: the disk's source stays open for the search,
// each admitted partition is handed to the user-interface thread as it is found, and the
// progress fields are read from there at any time. Stopping asks the search to end before its
// next chunk and waits for it.
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "io/SectorSource.h"
#include "partitions/DiskInfo.h"
#include "partitions/PartitionSearch.h"
#include "partitions/SearchState.h"

namespace bravik::ui {

class PartitionSearchRun : public QObject {
  Q_OBJECT

 public:
  explicit PartitionSearchRun(QObject* parent = nullptr);
  ~PartitionSearchRun() override;

  // Searches sectors [first, last] of `disk` through `source` (open), for the kinds of
  // `scanFlags`, remembering what was read in `state` (which must outlive the search). False
  // when a search still runs or no thread can start.
  bool start(Ref<DiskInfo> disk, Ref<SectorSource> source, std::uint64_t first, std::uint64_t last,
             std::uint32_t scanFlags, SearchState& state);
  // Asks a running search to end and waits until it has; its source is then closed.
  void stop();
  bool running() const { return running_.load(); }
  const SearchProgress& progress() const { return progress_; }
  ResultCode result() const { return result_.load(); }

 signals:
  // On the user-interface thread, for each partition admitted while the search runs.
  void partitionAdded(const Ref<bravik::PartitionInfo>& partition);

 private:
  void join();

  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<ResultCode> result_{0};
  SearchProgress progress_;
  Ref<SectorSource> source_;
};

}  // namespace bravik::ui
