// Speed of the FAT analysis on a large FAT32 volume, next to The Sleuth Kit's `fls -r -p` on the
// same image, and the throughput of the lost-folder scan (which reads every data cluster nobody
// claimed) next to a plain sequential read of the image. The image comes from the environment
// variable BRAVIK_FAT_BENCH_IMAGE (tools/fat-bench builds one of 20,000 files and runs this);
// without it every benchmark is skipped. Run each once to warm the page cache: the figures then
// compare processing, not the disk.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/HeadlessTreeWindow.h"
#include "base/ProgressSink.h"
#include "fs/AnalyzerFactory.h"
#include "fs/TreeLock.h"
#include "fs/fat/FatAnalyzer.h"
#include "io/ImageInfo.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string benchImage() {
  const char* path = std::getenv("BRAVIK_FAT_BENCH_IMAGE");
  return path ? path : "";
}

// The lost-folder scan is the only part of the analysis that drives the progress bar: it sets
// the range when it starts and the position back to 0 when it ends.
class ScanTimer : public bravik::ProgressSink {
 public:
  void setRange(std::uint32_t) override { start = Clock::now(); }
  void setPosition(std::uint32_t position) override {
    if (position == 0) end = Clock::now();
  }
  void setStatusText(const std::string&) override {}
  Clock::time_point start, end;
};

void FatAnalyse(benchmark::State& state) {
  using namespace bravik;
  const std::string image = benchImage();
  if (image.empty()) {
    state.SkipWithError("BRAVIK_FAT_BENCH_IMAGE is not set");
    return;
  }
  double scanSeconds = 0, scanBytes = 0;
  std::size_t files = 0;
  for (auto _ : state) {
    auto info = makeRef<ImageInfo>(image, image);
    std::unique_ptr<FsAnalyzer> analyser = createAnalyser(*info, true, nullptr);
    if (!analyser) {
      state.SkipWithError("the image is not a FAT volume");
      return;
    }
    HeadlessTreeWindow tree;
    FolderMap folders;
    TreeLock lock(false);
    std::atomic<TreeItem> current{0};
    ScanTimer timer;
    AnalysisContext context(folders, tree, lock);
    context.currentItem = &current;
    context.progress = &timer;
    analyser->analyse(context);
    scanSeconds = std::chrono::duration<double>(timer.end - timer.start).count();
    const auto& g = static_cast<FatAnalyzer&>(*analyser).geometry();
    scanBytes = static_cast<double>(g.dataSectors) * g.bytesPerSector;
    files = 0;
    for (std::uint32_t id = 1; id < 1'000'000; ++id)
      if (Ref<FolderItem> folder = folders.find(id)) files += folder->files().size();
  }
  state.counters["files"] = static_cast<double>(files);
  state.counters["scan_s"] = scanSeconds;
  state.counters["scan_MBps"] = scanBytes / scanSeconds / 1e6;
}

void FlsRecursive(benchmark::State& state) {
  const std::string image = benchImage();
  if (image.empty() || std::system("command -v fls >/dev/null 2>&1") != 0) {
    state.SkipWithError("no image, or fls is not installed");
    return;
  }
  const std::string command = "fls -r -p '" + image + "' >/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("fls failed");
}

void SequentialRead(benchmark::State& state) {
  const std::string image = benchImage();
  const int fd = image.empty() ? -1 : ::open(image.c_str(), O_RDONLY);
  if (fd < 0) {
    state.SkipWithError("no image");
    return;
  }
  std::vector<char> buffer(256 * 1024);
  std::int64_t total = 0;
  for (auto _ : state) {
    off_t at = 0;
    for (ssize_t got; (got = ::pread(fd, buffer.data(), buffer.size(), at)) > 0; at += got) total += got;
  }
  ::close(fd);
  state.SetBytesProcessed(total);
}

}  // namespace

BENCHMARK(FatAnalyse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FlsRecursive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SequentialRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
