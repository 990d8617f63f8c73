// Times the phases of a session on one volume image, for bench/session-bench:
//
//   session-timing IMAGE SESSION   analyses IMAGE (no deep analysis), saves SESSION, and prints
//                                  the analysis and save times, the file's size, the files,
//                                  folders and name bytes it holds;
//   session-timing --load SESSION  loads SESSION into a fresh model and prints the load time.
//
// The two modes run as separate processes so that each one's peak memory can be measured alone.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/ScanController.h"
#include "app/session/SessionFile.h"
#include "base/HeadlessMainWindowSink.h"
#include "base/HeadlessPrompter.h"
#include "base/HeadlessTreeWindow.h"
#include "fs/TreeLock.h"
#include "io/ImageInfo.h"
#include "partitions/DeviceList.h"
#include "services/ResourceLibrary.h"

namespace {

using namespace bravik;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Model {
  Model() {
    shared.mainWindow = &window;
    shared.folders = &folders;
    shared.treeLock = &lock;
    shared.tree = &tree;
    shared.currentItem = &current;
    controller = std::make_unique<ScanController>(shared);
  }
  HeadlessMainWindowSink window;
  FolderMap folders;
  TreeLock lock{false};
  HeadlessTreeWindow tree;
  std::atomic<TreeItem> current{0};
  ScanSharedObjects shared;
  std::unique_ptr<ScanController> controller;
};

int analyseAndSave(const std::string& image, const std::string& session) {
  Model model;
  const Clock::time_point start = Clock::now();
  if (!model.controller->startAnalysis(*makeRef<ImageInfo>(image, image))) return 1;
  model.controller->waitForWorker();
  const double analysis = secondsSince(start);
  const Clock::time_point saveStart = Clock::now();
  const ResultCode saved = saveSession(*model.controller, session);
  const double save = secondsSince(saveStart);
  if (failed(saved)) {
    std::fprintf(stderr, "session-timing: the save failed (0x%08X)\n", saved);
    return 1;
  }
  // What the session holds: every folder the tree shows, once, with its files and their names.
  std::uint64_t files = 0, nameBytes = 0;
  std::set<std::uint32_t> seen;
  std::vector<TreeItem> pending{model.tree.firstChild(kTreeRoot)};
  while (!pending.empty()) {
    const TreeItem item = pending.back();
    pending.pop_back();
    if (!item) continue;
    pending.push_back(model.tree.nextSibling(item));
    pending.push_back(model.tree.firstChild(item));
    const auto id = static_cast<std::uint32_t>(model.tree.itemParam(item));
    if (!seen.insert(id).second) continue;
    nameBytes += model.tree.itemText(item).size();
    if (Ref<FolderItem> folder = model.folders.find(id)) {
      SharedTreeLock hold(model.lock);
      files += folder->files().size();
      for (const FileItem& file : folder->files()) nameBytes += file.name.size();
    }
  }
  const std::size_t folders = model.folders.count();
  std::printf("analysis %.3f s\nsave %.3f s\nsize %ju bytes\nfolders %zu\nfiles %ju\nname-bytes %ju\n", analysis,
              save, static_cast<std::uintmax_t>(std::filesystem::file_size(session)), folders,
              static_cast<std::uintmax_t>(files), static_cast<std::uintmax_t>(nameBytes));
  return 0;
}

int load(const std::string& session) {
  Model model;
  DeviceList devices;
  const Clock::time_point start = Clock::now();
  const ResultCode loaded = loadSession(*model.controller, devices, session);
  const double seconds = secondsSince(start);
  if (failed(loaded)) {
    std::fprintf(stderr, "session-timing: the load failed (0x%08X)\n", loaded);
    return 1;
  }
  std::printf("load %.3f s\nfolders %zu\n", seconds, model.folders.count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!resources().load()) {
    std::fprintf(stderr, "session-timing: the resource library is missing\n");
    return 1;
  }
  static HeadlessPrompter quiet(nullptr);
  setPrompter(&quiet);
  if (argc == 3 && std::string(argv[1]) == "--load") return load(argv[2]);
  if (argc == 3) return analyseAndSave(argv[1], argv[2]);
  std::fprintf(stderr, "usage: session-timing IMAGE SESSION | session-timing --load SESSION\n");
  return 2;
}
