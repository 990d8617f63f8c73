/*
 * Scans a range of disk sectors for lost partitions on a worker thread. Meanwhile the calling
 * thread polls every 100 ms, prints what the worker has admitted, and redraws a progress line on
 * standard error. CLI11 fills a SearchArguments that is shared with the run lambda. runSearch
 * checks the arguments, opens the disk and uses sectorRange to turn the MiB range into a widened
 * sector range. It then hands SearchPartitions a request whose target pushes each partition into a
 * FoundQueue. After the worker is joined, the queue is drained once more, the disk's found list is
 * printed as a table or a JSON line, and the list is optionally saved to a partitions file.
 */
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/SizeText.h"
#include "cli/Commands.h"
#include "cli/DiskTables.h"
#include "cli/PartitionJson.h"
#include "cli/SourceArgument.h"
#include "cli/TerminalProgress.h"
#include "io/DiskSource.h"
#include "partitions/KnownPartitions.h"
#include "partitions/PartitionSearch.h"
#include "partitions/PartitionsFile.h"
#include "platform/Interrupts.h"
#include "services/ShowResultCode.h"

namespace bravik::cli {

namespace {

// CLI11 fills these through the bindings in defineSearchCommand; fromMib and toMib stay in MiB
// until sectorRange converts them.
struct SearchArguments {
  std::string disk;
  double fromMib = 0;
  double toMib = -1;  // the disk's end
  bool fresh = false;
  std::string flagsText;
  bool json = false;
  std::string save;
};

// The search widens the range by this many sectors each way, so that a volume starting just
// before the chosen range (or its backup boot sector just after it) is still found.
constexpr std::uint64_t kRangeMargin = 2000;
constexpr std::uint64_t kMiB = 1u << 20;

// Partitions admitted by the search's worker, handed to the thread that prints them.
class FoundQueue {
 public:
  // Called from the worker thread through request.target, so every access to waiting_ happens
  // under lock_.
  void push(const Ref<PartitionInfo>& partition) {
    std::lock_guard<std::mutex> hold(lock_);
    waiting_.push_back(partition);
  }
  // Hands over, in one move, everything pushed since the previous take, so each partition is
  // printed once.
  std::vector<Ref<PartitionInfo>> take() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::move(waiting_);
  }

 private:
  std::mutex lock_;
  std::vector<Ref<PartitionInfo>> waiting_;
};

// headerShown lives across calls, so the text header appears once for the whole search, just
// before the first partition. JSON mode prints one self-contained line per partition and never
// sets it. The flush makes the lines appear while the progress line is being drawn on standard
// error.
void printFound(const std::vector<Ref<PartitionInfo>>& found, bool json, bool& headerShown) {
  for (const Ref<PartitionInfo>& p : found) {
    if (json) {
      std::printf("%s\n", nlohmann::json{{"found", partitionJson(*p)}}.dump().c_str());
    } else {
      if (!headerShown) printPartitionHeader(stdout);
      headerShown = true;
      printPartitionLine(stdout, "+", *p);
    }
  }
  std::fflush(stdout);
}

bool parseFlags(const std::string& text, std::uint32_t& flags) {
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    // Base 0 accepts decimal, 0x-prefixed hex and 0-prefixed octal, so "0x1F", "31" and "037" give
    // the same value. A throw on non-numeric or out-of-range text becomes false.
    value = std::stoul(text, &used, 0);
  } catch (...) {
    return false;
  }
  // Trailing characters such as "0x1Fz" leave used short of the length and are refused, as are
  // values wider than 32 bits.
  if (used != text.size() || value > 0xFFFFFFFFul) return false;
  flags = static_cast<std::uint32_t>(value);
  return true;
}

// [first, last] from the range in MiB, widened by the margin and kept on the disk; false when
// nothing is left.
bool sectorRange(const SearchArguments& args, std::uint32_t bytesPerSector, std::uint64_t sectors,
                 std::uint64_t& first, std::uint64_t& last) {
  // Example: with 512-byte sectors, --from 1 --to 2 on a large disk gives first 2048 and last
  // 4096, widened to 48 and 6096. A --to past the end is cut to the disk size in MiB; a negative
  // --to (the default -1) means the end.
  const double diskMib = static_cast<double>(sectors) * bytesPerSector / kMiB;
  const double to = args.toMib < 0 ? diskMib : std::min(args.toMib, diskMib);
  first = static_cast<std::uint64_t>(std::max(0.0, args.fromMib) * kMiB / bytesPerSector);
  last = static_cast<std::uint64_t>(std::max(0.0, to) * kMiB / bytesPerSector);
  // Subtracts only when first exceeds the margin, so the unsigned value cannot wrap below zero.
  first = first <= kRangeMargin ? 0 : first - kRangeMargin;
  last += kRangeMargin;
  // Checked before clamping: a --from beyond the end, e.g. 100 MiB on a 10 MiB disk, leaves first
  // above last and gives false.
  if (first >= last) return false;
  // Both bounds are clamped to valid sector numbers; this uses sectors - 1, so callers must
  // exclude an empty disk, as runSearch does.
  last = std::min(last, sectors - 1);
  first = std::min(first, sectors - 1);
  return true;
}

int runSearch(const SearchArguments& args, const CommonOptions& common) {
  // Only the five family bits listed under --fs-flags are kept; without --fs-flags the global scan
  // flags supply them.
  std::uint32_t flags = common.scanFlags & 0x1F;
  if (!args.flagsText.empty() && !parseFlags(args.flagsText, flags)) {
    std::fprintf(stderr, "bravik-cli: --fs-flags needs a number, e.g. 0x1F\n");
    return kExitUsage;
  }
  flags &= 0x1F;
  if (flags == 0) flags = 0x1F;  // an empty selection searches for every family
  // Only checked when --to was given, since the default -1 stands for the disk's end.
  if (args.toMib >= 0 && args.toMib <= args.fromMib) {
    std::fprintf(stderr, "bravik-cli: --to must lie after --from\n");
    return kExitUsage;
  }
  int status = kExitOk;
  Ref<SourceInfo> descriptor = openSource(args.disk, SourceUse::Disk, common.scanFlags, status);
  if (!descriptor) return status;
  if (descriptor->Kind() != SourceKind::Disk) {
    std::fprintf(stderr, "bravik-cli: %s is not a disk (use disk:N or a path)\n", args.disk.c_str());
    return kExitUsage;
  }
  // The kind check above is what makes this downcast valid.
  Ref<DiskInfo> disk = Ref<DiskInfo>::share(static_cast<DiskInfo*>(descriptor.get()));
  Ref<SectorSource> opened = disk->CreateSource();
  // The disk's source is used as a DiskSource so that Device() can give the sector count and
  // sector size.
  auto& source = static_cast<DiskSource&>(*opened);
  if (!source.Open(true)) {
    std::fprintf(stderr, "bravik-cli: %s\n", openFailureMessage(disk->DisplayName(), source.LastOpenError()).c_str());
    return kExitFailure;
  }
  const std::uint64_t sectors = source.Device().SectorCount();
  const std::uint32_t bytesPerSector = source.Device().BytesPerSector();
  if (bytesPerSector < 512) {
    std::fprintf(stderr, "bravik-cli: %s: sectors of %u bytes cannot be searched (%s)\n",
                 disk->DisplayName().c_str(), bytesPerSector, resultCodeText(rc::SectorSizeTooSmall).c_str());
    return kExitFailure;
  }
  PartitionSearchRequest request;
  // sectors == 0 is tested first because sectorRange clamps with sectors - 1.
  if (sectors == 0 || !sectorRange(args, bytesPerSector, sectors, request.first, request.last)) {
    std::fprintf(stderr, "bravik-cli: %s: nothing to search in that range\n", disk->DisplayName().c_str());
    return kExitFailure;
  }
  // What earlier searches found (a partitions file loaded before the command) is kept unless a
  // new search is asked for.
  disk->ClearFound();
  if (!args.fresh) mergeKnownPartitions(*disk);

  FoundQueue queue;
  std::atomic<bool> cancel{false};
  SearchProgress progress;
  SearchState state;
  request.scanFlags = flags;
  request.cancel = &cancel;
  request.progress = &progress;
  // Runs on the worker thread and only queues, so all printing stays on this thread.
  request.target = [&queue](const Ref<PartitionInfo>& p) { queue.push(p); };
  platform::installInterruptHandler();
  ResultCode result = 0;
  std::atomic<bool> done{false};
  // result is read only after join; done tells the polling loop when to stop.
  std::thread worker([&] {
    result = SearchPartitions(source, *disk, request, state);
    done.store(true);
  });

  bool headerShown = false;
  std::size_t found = 0;
  {
    TerminalProgress terminal;
    terminal.setRange(1000);
    while (!done.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // An interrupt is passed on only by setting the flag the request points to; this loop keeps
      // polling until the worker sets done.
      if (platform::interruptRequested()) cancel.store(true);
      const std::vector<Ref<PartitionInfo>> fresh = queue.take();
      found += fresh.size();
      printFound(fresh, args.json, headerShown);
      const std::uint64_t total = progress.total.load();
      // Scaled to per mille to match setRange(1000): position 250 of total 1000 draws 25 %, and a
      // zero total draws 0.
      terminal.setPosition(total ? static_cast<std::uint32_t>(progress.position.load() * 1000 / total) : 0);
      // megabytes counts MiB read, turned back into bytes for sizeText1.
      terminal.setStatusText(sizeText1(static_cast<double>(progress.megabytes.load()) * kMiB) +
                             " read, " + std::to_string(found) + " found");
    }
  }
  // The TerminalProgress scope has already closed, so its destructor has cleared the progress line
  // before anything else is printed. Joining before Close keeps the source open for as long as the
  // worker reads it.
  worker.join();
  source.Close();
  // Partitions pushed between the last poll and the worker's finish are still waiting in the
  // queue.
  printFound(queue.take(), args.json, headerShown);
  const bool interrupted = cancel.load();

  if (args.json) {
    nlohmann::json list = nlohmann::json::array();
    // The final list is read from the disk's found list, not from the queue.
    for (const auto& p : disk->Found()) list.push_back(partitionJson(*p));
    std::printf("%s\n", nlohmann::json{{"partitions", list}, {"interrupted", interrupted}}.dump().c_str());
  } else {
    if (headerShown) std::printf("\n");
    printPartitionTable(stdout, *disk);
  }
  // A read failure below overrides the interrupted status.
  int exitStatus = interrupted ? kExitInterrupted : kExitOk;
  if (failed(result)) {
    std::fprintf(stderr, "bravik-cli: %s: the last chunk could not be read: %s\n",
                 disk->DisplayName().c_str(), resultCodeText(result).c_str());
    exitStatus = kExitFailure;
  }
  // The file is written even after an interrupt or a read failure; a write failure returns
  // kExitFailure in place of either status.
  if (!args.save.empty()) {
    const ResultCode saved = SavePartitionsFile(args.save, {disk});
    if (failed(saved)) {
      std::fprintf(stderr, "bravik-cli: cannot write %s: %s\n", args.save.c_str(), resultCodeText(saved).c_str());
      return kExitFailure;
    }
  }
  return exitStatus;
}

DefinedCommand defineSearchCommand(CLI::App& program) {
  // Shared between the option bindings and the run lambda, so the parsed values outlive this
  // function.
  auto args = std::make_shared<SearchArguments>();
  CLI::App* search = program.add_subcommand(
      "search-partitions", "Search every sector of a disk for lost partitions");
  search->add_option("DISK", args->disk, "disk:N, or an image file or block device taken as a whole disk")
      ->required();
  search->add_option("--from", args->fromMib, "Start of the range to search, in MiB (default 0)")
      ->check(CLI::NonNegativeNumber);
  // NonNegativeNumber keeps a user-given --to away from the -1 that means the disk's end.
  search->add_option("--to", args->toMib, "End of the range to search, in MiB (default: the disk's end)")
      ->check(CLI::NonNegativeNumber);
  search->add_flag("--new", args->fresh, "Forget the partitions loaded with --partitions-file for this disk");
  search->add_option("--fs-flags", args->flagsText,
                     "File systems searched for: 0x01 NTFS, 0x02 FAT32, 0x04 FAT16, 0x08 FAT12, "
                     "0x10 HFS family (default: the global --fs-flags, else the dwScanFS setting)");
  search->add_flag("--json", args->json,
                   "Print each partition found as a line {\"found\": {...}}, then a line "
                   "{\"partitions\": [...], \"interrupted\": BOOL}");
  search->add_option("--save", args->save, "Write the partitions found to this partitions file")
      ->type_name("FILE");
  return {search, [args](const CommonOptions& common) { return runSearch(*args, common); }};
}

const CommandRegistration registration{25, defineSearchCommand};

}  // namespace

}  // namespace bravik::cli
