#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <thread>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "cli/AnalysisRun.h"
#include "cli/Commands.h"
#include "cli/FilterOptions.h"
#include "cli/RecoverPrompter.h"
#include "cli/SearchOptions.h"
#include "fs/AnalyzerFactory.h"
#include "fs/FolderItem.h"
#include "fs/TreeFilter.h"
#include "platform/Interrupts.h"
#include "recovery/NameRules.h"
#include "recovery/OutputFolderCheck.h"
#include "recovery/RecoveryJob.h"

namespace bravik::cli {

namespace {

// Tree levels searched for a path.
constexpr int kMaxDepth = 1024;

// The main window of a recovery: prints the name of each file as it is written.
class RecoveryWindow : public MainWindowSink {
 public:
  void send(const MainWindowMessage& message) override {
    const auto* status = std::get_if<MsgRecoveryStatus>(&message);
    if (status && status->fileName) std::fprintf(stderr, "recovering %s\n", status->fileName->c_str());
  }
  void post(const MainWindowMessage&) override {}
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

// What `recover` writes: the tree paths (as analyse lists them; none: every top-level folder),
// every file or the deleted ones, with or without the folder path, how clashes are settled
// ("ask", "overwrite", "skip", "rename") and the character that replaces unwritable ones (empty:
// "_", or asked with "ask"), whether named data streams are written, and whether an output
// folder on the device being recovered from is accepted.
struct RecoverArgs {
  std::string source;
  std::string outputFolder;
  std::vector<std::string> paths;
  bool allFiles = false;
  bool structure = false;
  std::string onConflict = "skip";
  std::string replaceChar;
  bool streams = true;
  bool allowSameDevice = false;
  SearchArgs search;
  FilterArgs filter;
};

// The recovery options `args` ask for; false (the reason on standard error) for a usage error.
bool readOptions(const RecoverArgs& args, RecoveryOptions& options) {
  if (args.replaceChar.size() > 1) {
    std::fprintf(stderr, "bravik-cli: --replace-char takes one character\n");
    return false;
  }
  const char replaceChar = args.replaceChar.empty() ? 0 : args.replaceChar[0];
  options.outputFolder = args.outputFolder;
  options.allFiles = args.allFiles;
  options.restoreStructure = args.structure;
  options.streams = args.streams;
  if (!conflictMode(args.onConflict, options.conflictMode)) {
    std::fprintf(stderr, "bravik-cli: --on-conflict takes ask, overwrite, skip or rename\n");
    return false;
  }
  if (replaceChar != 0 && (isInvalidNameChar(replaceChar) || replaceChar == '.')) {
    std::fprintf(stderr, "bravik-cli: --replace-char needs a character allowed in file names\n");
    return false;
  }
  std::string filterError;
  if (!filterFromArgs(args.filter, options.filter, filterError)) {
    std::fprintf(stderr, "bravik-cli: %s\n", filterError.c_str());
    return false;
  }
  const bool ask = options.conflictMode == NameConflictPolicy::Mode::Ask;
  options.replacement = replaceChar != 0 ? replaceChar : ask ? '?' : '_';
  return true;
}

// The tree items and list entries the PATHs name; without PATH every top-level folder that the
// filter does not hide. False (the reason on standard error) when a PATH names nothing.
bool selectPaths(AnalysisRun& run, const RecoverArgs& args, const std::string& where,
                 const std::shared_ptr<const std::unordered_set<TreeItem>>& hiddenItems,
                 Selection& selection) {
  for (const std::string& path : args.paths) {
    if (!findPath(run, kTreeRoot, {}, path, 0, selection)) {
      std::fprintf(stderr, "bravik-cli: nothing was found at %s on %s\n", path.c_str(), where.c_str());
      return false;
    }
  }
  if (args.paths.empty()) {
    for (TreeItem item = run.tree.firstChild(kTreeRoot); item != 0;
         item = run.tree.nextSibling(item)) {
      if (!hiddenItems || hiddenItems->count(item) == 0) selection.folders.push_back(item);
    }
  }
  return true;
}

// One job for the selected folders and one per folder whose files were named.
std::vector<std::unique_ptr<RecoveryJob>> makeJobs(const RecoveryShared& shared,
                                                   const RecoveryOptions& options,
                                                   const Ref<SourceInfo>& descriptor,
                                                   bool everything, Selection& selection) {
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
  return jobs;
}

// Runs the jobs one after the other on a worker thread; Ctrl-C asks the running one to stop
// after the file it is writing, and no further job starts.
int runJobs(std::vector<std::unique_ptr<RecoveryJob>>& jobs, std::atomic<bool>& stop,
            std::atomic<bool>& running) {
  int failures = 0;
  bool began = true;
  for (auto& job : jobs) {
    if (stop.load()) break;
    running.store(true);
    std::thread worker([&failures, &job] { failures += job->run(); });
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

int runRecover(RecoverArgs args, const CommonOptions& common) {
  RecoveryOptions options;
  if (!readOptions(args, options)) return kExitUsage;
  // With a session every positional argument is a PATH.
  if (!common.session.empty() && !args.source.empty()) {
    args.paths.insert(args.paths.begin(), args.source);
    args.source.clear();
  }

  AnalysisRun run;
  std::string error;
  const int status = runAnalysis(
      {args.source, common.scanFlags, DeepMode::Auto, args.search, common.session, {}}, run, error);
  if (status != kExitOk) {
    if (!error.empty()) std::fprintf(stderr, "bravik-cli: %s\n", error.c_str());
    if (status == kExitInterrupted) std::fprintf(stderr, "bravik-cli: interrupted\n");
    return status;
  }
  // Writing onto the device being recovered from can overwrite what is still to be recovered.
  if (!args.allowSameDevice && outputOnSourceDevice(args.outputFolder, *run.descriptor)) {
    std::fprintf(stderr, "bravik-cli: %s\nbravik-cli: refused; --allow-same-device writes there anyway\n",
                 resourceText(TextId::OutputOnSourceDevice).c_str());
    return kExitFailure;
  }
  if (options.filter.isActive()) {
    options.hiddenItems = std::make_shared<const std::unordered_set<TreeItem>>(
        applyFilterToTree(run.tree, run.folders, run.treeLock, options.filter));
  }
  Selection selection;
  if (!selectPaths(run, args, common.session.empty() ? args.source : common.session,
                   options.hiddenItems, selection))
    return kExitFailure;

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

  std::vector<std::unique_ptr<RecoveryJob>> jobs =
      makeJobs(shared, options, run.descriptor, args.paths.empty(), selection);
  return runJobs(jobs, stop, running);
}

DefinedCommand defineRecoverCommand(CLI::App& program) {
  auto args = std::make_shared<RecoverArgs>();
  CLI::App* recover = program.add_subcommand(
      "recover", "Write found files to a folder: by default every deleted file of every folder");
  recover->add_option("SOURCE", args->source, "As for analyse (with --session: the first PATH)");
  recover->add_option("PATH", args->paths,
                      "Folders (with everything below them) or files, as analyse lists them");
  recover->add_option("--out", args->outputFolder, "The folder to write to (created when missing)")
      ->required();
  recover->add_flag("--all", args->allFiles,
                    "Write existing files too (always so for a partition, or when a PATH names "
                    "an existing file or a folder that is not deleted)");
  recover->add_flag("--structure", args->structure,
                    "Recreate the folder path of each PATH below the output folder");
  recover->add_option("--on-conflict", args->onConflict,
                      "When an output file exists: ask (on standard input), overwrite, skip or "
                      "rename (to NAME[Copy 001].EXT)")
      ->check(CLI::IsMember({"ask", "overwrite", "skip", "rename"}))
      ->default_str("skip");
  recover->add_option("--replace-char", args->replaceChar,
                      "The character that replaces characters a name cannot hold (default \"_\"; "
                      "with --on-conflict ask the name is asked for)");
  recover->add_flag("--streams,!--no-streams", args->streams,
                    "Write the named data streams of NTFS files as FILE:STREAM (default: on)");
  recover->add_flag("--allow-same-device", args->allowSameDevice,
                    "Write to an output folder on the device being recovered from (refused "
                    "otherwise: it can overwrite what is still to be recovered)");
  addSearchOptions(*recover, args->search);
  addFilterOptions(*recover, args->filter);
  return {recover, [args](const CommonOptions& common) { return runRecover(*args, common); }};
}

const CommandRegistration registration{60, defineRecoverCommand};

}  // namespace

}  // namespace bravik::cli
