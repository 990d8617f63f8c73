// Memory of the found-files model: adds one million files to folders the way an analysis does
// and reports the peak resident memory per file, names excluded, against the goal of 150 bytes.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "fs/FolderMap.h"
#include "fs/TreeLock.h"

namespace {

long peakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void AddOneMillionFiles(benchmark::State& state) {
  using namespace bravik;
  constexpr std::uint32_t kFiles = 1'000'000;
  constexpr std::uint32_t kFilesPerFolder = 200;
  for (auto _ : state) {
    const long before = peakResidentKb();
    FolderMap folders;
    TreeLock lock(false);
    std::uint64_t nameBytes = 0;
    for (std::uint32_t i = 0; i < kFiles; ++i) {
      const std::uint32_t folderId = 100 + i / kFilesPerFolder;
      Ref<FolderItem> folder = folders.find(folderId);
      if (!folder) {
        folder = makeRef<FolderItem>(folderId);
        folders.insert(folderId, folder);
      }
      // Names of typical length; short ones live inside the string itself.
      std::string name = "IMG_" + std::to_string(i) + ".JPG";
      if (name.size() > 15) nameBytes += name.size() + 1;
      ExclusiveTreeLock hold(lock);
      folder->addFile(0x10000000 + i, DataLocation(AnalyserLocation0, std::int64_t{i} * 1024),
                      std::move(name), i, 0, 0, (i & 7) == 0);
    }
    const long after = peakResidentKb();
    const double perFile = (static_cast<double>(after - before) * 1024.0 - static_cast<double>(nameBytes)) / kFiles;
    state.counters["bytes_per_file"] = perFile;
    state.counters["goal"] = 150;
    benchmark::DoNotOptimize(folders.count());
  }
}
BENCHMARK(AddOneMillionFiles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
