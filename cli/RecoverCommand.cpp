#include <cstdio>
#include <thread>

#include "services/ResourceLibrary.h"
#include "cli/AnalysisRun.h"
#include "cli/Commands.h"
#include "cli/RecoverPrompter.h"
#include "fs/AnalyzerFactory.h"
#include "fs/FolderItem.h"
#include "platform/Interrupts.h"
#include "recovery/NameRules.h"
#include "recovery/OutputFolderCheck.h"
#include "recovery/RecoveryJob.h"

namespace bravik::cli {

namespace {

// Tree levels searched for a path.
constexpr int kMaxDepth = 1024;
constexpr std::uint32_t kSameDeviceText = 61205;

// The main window of a recovery: prints the name of each file as it is written.
class RecoveryWindow : public MainWindowSink {
 public:
  std::intptr_t send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) override {
    if (message == MsgRecoveryStatus && wParam != 0) {
      std::fprintf(stderr, "recovering %s\n", reinterpret_cast<const char*>(wParam));
    }
    return 0;
  }
  void post(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};

// The selection the paths name: folders for the tree form, files grouped by the folder item
// that lists them for the list form.
struct Selection {
  std::vector<TreeItem> folders;
  std::vector<std::pair<TreeItem, std::vector<RecoveryListEntry>>> files;
};

// Finds `path` among the items under `parent` whose own path is `prefix`; true when found.
bool findPath(AnalysisRun& run, TreeItem parent, const std::string& prefix, const std::string& path,
              int depth, Selection& selection) {
  if (depth > kMaxDepth) return false;
  for (TreeItem item = run.tree.firstChild(parent); item != 0; item = run.tree.nextSibling(item)) {
    const std::string own =
        prefix.empty() ? run.tree.itemText(item) : prefix + "/" + run.tree.itemText(item);
    if (own == path) {
      selection.folders.push_back(item);
      return true;
    }
    if (path.compare(0, own.size() + 1, own + "/") != 0) continue;
    // The rest may name a file of this folder, or lead further down.
    const std::string rest = path.substr(own.size() + 1);
    if (Ref<FolderItem> folder =
            run.folders.find(static_cast<std::uint32_t>(run.tree.itemParam(item)))) {
      std::vector<RecoveryListEntry> entries;
      SharedTreeLock hold(run.treeLock);
      for (const FileItem& file : folder->files()) {
        if (file.name == rest) entries.push_back({0, file.id, file.name});
      }
      if (!entries.empty()) {
        selection.files.emplace_back(item, std::move(entries));
        return true;
      }
    }
    if (findPath(run, item, own, path, depth + 1, selection)) return true;
  }
  return false;
}

bool conflictMode(const std::string& text, NameConflictPolicy::Mode& mode) {
  using Mode = NameConflictPolicy::Mode;
  static const std::pair<const char*, Mode> kModes[] = {{"ask", Mode::Ask},
                                                        {"overwrite", Mode::OverwriteAll},
                                                        {"skip", Mode::SkipAll},
                                                        {"rename", Mode::RenameAll}};
  for (const auto& [name, value] : kModes) {
    if (text == name) {
      mode = value;
      return true;
    }
  }
  return false;
}

}  // namespace

int runRecover(const RecoverArgs& args, std::uint32_t scanFlags) {
  RecoveryOptions options;
  options.outputFolder = args.outputFolder;
  options.allFiles = args.allFiles;
  options.restoreStructure = args.structure;
  options.streams = args.streams;
  if (!conflictMode(args.onConflict, options.conflictMode)) {
    std::fprintf(stderr, "bravik-cli: --on-conflict takes ask, overwrite, skip or rename\n");
    return kExitUsage;
  }
  if (args.replaceChar != 0 && (isInvalidNameChar(args.replaceChar) || args.replaceChar == '.')) {
    std::fprintf(stderr, "bravik-cli: --replace-char needs a character allowed in file names\n");
    return kExitUsage;
  }
  const bool ask = options.conflictMode == NameConflictPolicy::Mode::Ask;
  options.replacement = args.replaceChar != 0 ? args.replaceChar : ask ? '?' : '_';

  AnalysisRun run;
  std::string error;
  const int status = runAnalysis(args.source, scanFlags, DeepMode::Auto, run, error);
  if (status != kExitOk) {
    std::fprintf(stderr, "bravik-cli: %s\n", error.empty() ? "interrupted" : error.c_str());
    return status;
  }
  // Writing onto the device being recovered from can overwrite what is still to be recovered.
  if (!args.allowSameDevice && outputOnSourceDevice(args.outputFolder, *run.descriptor)) {
    std::fprintf(stderr, "bravik-cli: %s\nbravik-cli: refused; --allow-same-device writes there anyway\n",
                 resourceText(kSameDeviceText).c_str());
    return kExitFailure;
  }
  Selection selection;
  for (const std::string& path : args.paths) {
    if (!findPath(run, kTreeRoot, {}, path, 0, selection)) {
      std::fprintf(stderr, "bravik-cli: nothing was found at %s on %s\n", path.c_str(),
                   args.source.c_str());
      return kExitFailure;
    }
  }
  const bool everything = args.paths.empty();
  if (everything) {
    for (TreeItem item = run.tree.firstChild(kTreeRoot); item != 0;
         item = run.tree.nextSibling(item)) {
      selection.folders.push_back(item);
    }
  }

  RecoverPrompter prompter;
  RecoveryWindow window;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
  RecoveryShared shared;
  shared.stop = &stop;
  shared.running = &running;
  shared.mainWindow = &window;
  shared.tree = &run.tree;
  shared.folders = &run.folders;
  shared.treeLock = &run.treeLock;
  shared.prompter = &prompter;
  setPrompter(&prompter);  // the report is shown through it
  Ref<SourceInfo> descriptor = run.descriptor;
  const bool partition = descriptor->Kind() == SourceKind::Partition;
  auto makeAnalyser = [descriptor](OperationReport& report) {
    return createAnalyser(*descriptor, false, &report);
  };

  std::vector<std::unique_ptr<RecoveryJob>> jobs;
  if (!selection.folders.empty()) {
    auto job = std::make_unique<RecoveryJob>(shared, options, makeAnalyser);
    job->selectTreeItems(selection.folders);
    // Without paths nothing was selected by hand, so only the source decides about live files.
    if (!everything || partition) job->applyDeletedOnlyRule(partition);
    jobs.push_back(std::move(job));
  }
  for (auto& [folder, entries] : selection.files) {
    auto job = std::make_unique<RecoveryJob>(shared, options, makeAnalyser);
    job->selectListEntries(folder, std::move(entries));
    job->applyDeletedOnlyRule(partition);
    jobs.push_back(std::move(job));
  }

  int failures = 0;
  bool began = true;
  for (auto& job : jobs) {
    if (stop.load()) break;
    running.store(true);
    std::thread worker([&failures, &job] { failures += job->run(); });
    // Ctrl-C asks the job to stop after the file it is writing.
    while (running.load()) {
      if (platform::interruptRequested()) stop.store(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    began = began && job->began();
  }
  if (stop.load()) return kExitInterrupted;
  return failures > 0 || !began ? kExitFailure : kExitOk;
}

}  // namespace bravik::cli
