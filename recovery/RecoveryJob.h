#pragma once
// One recover command: what to write (the selected list entries of the open folder, or the
// selected folder tree items), where, and how; and the worker that writes it. The worker creates
// its own analyser for the source, walks the selection, collects every failure in the job's
// report and shows the report at the end.
//
// Output paths use "/" and end in "/" for folders. Every name taken from the volume is repaired
// before it becomes part of a path (see NameRules.h), and nothing is created outside the output
// folder. Names and paths follow the limits of the output folder's file system: a name longer
// than it allows is shortened through the name repair, and the report says so.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/MainWindowSink.h"
#include "services/OperationReport.h"
#include "base/ProgressSink.h"
#include "base/Prompter.h"
#include "base/TreeWindow.h"
#include "fs/FileFilter.h"
#include "fs/FolderMap.h"
#include "fs/FsAnalyzer.h"
#include "fs/RecoveryControl.h"
#include "fs/TreeLock.h"
#include "platform/PathLimits.h"
#include "recovery/NameConflictPolicy.h"

namespace bravik {

// The main window's objects a job uses.
struct RecoveryShared {
  std::atomic<bool>* stop = nullptr;     // the window's recoveryStop: set to ask the job to end
  std::atomic<bool>* running = nullptr;  // the window's recoveryRunning: cleared at the end
  ProgressSink* progress = nullptr;
  MainWindowSink* mainWindow = nullptr;
  TreeWindow* tree = nullptr;
  FolderMap* folders = nullptr;
  TreeLock* treeLock = nullptr;
  Prompter* prompter = nullptr;  // null: the process-wide prompter
};

struct RecoveryOptions {
  std::string outputFolder;
  bool streams = true;
  bool allFiles = false;
  bool restoreStructure = false;
  // "?" means: ask with the name-repair prompt.
  char replacement = '?';
  NameConflictPolicy::Mode conflictMode = NameConflictPolicy::Mode::Ask;
  // The copy of the main window's filter taken when the job is made: it decides which files of
  // the folders written are taken.
  FileFilter filter;
  // The folder tree items the filter hides (see TreeFilter.h): a folder's recovery passes over
  // them. Null when nothing is hidden.
  std::shared_ptr<const std::unordered_set<TreeItem>> hiddenItems;
};

// One entry of a list selection: a folder (its tree item) or a file of the open folder.
struct RecoveryListEntry {
  TreeItem folderItem = 0;  // set for a folder
  std::uint32_t fileId = 0;
  std::string fileName;
};

// Makes the analyser that writes the files; it adds its own lines to the report.
using RecoveryAnalyserMaker = std::function<std::unique_ptr<FsAnalyzer>(OperationReport&)>;

class RecoveryJob {
 public:
  RecoveryJob(const RecoveryShared& shared, RecoveryOptions options,
              RecoveryAnalyserMaker makeAnalyser);
  RecoveryJob(const RecoveryJob&) = delete;
  RecoveryJob& operator=(const RecoveryJob&) = delete;

  // The list form: entries of the folder shown by `currentFolder`, in list order.
  void selectListEntries(TreeItem currentFolder, std::vector<RecoveryListEntry> entries);
  // The tree form.
  void selectTreeItems(std::vector<TreeItem> items);

  // The deleted-only choice is not offered (every file is written) for a partition source, for
  // a selection with an entry that is not deleted, or when the filter shows existing files only.
  // Sets the all-files flag in those cases and returns it.
  bool applyDeletedOnlyRule(bool sourceIsPartition);

  // The worker: writes the selection, shows the report, then clears the running flag.
  // Returns the number of files that failed.
  int run();
  // False when run() could not begin: no analyser for the source, or no output folder.
  bool began() const { return began_; }

  // --- What the writer functions use ---
  bool stopRequested() const;
  void setStopped() { stopped_ = true; }
  enum class Repair { Use, Skip, Stop };
  // Makes `name` writable: unchanged when it needs no repair, else replaced with the job's
  // character or through the name-repair prompt; then cut to the output's longest name.
  Repair repairName(std::string& name);
  // repairName for a name about to be written: true to go on with the repaired name; false
  // when the entry is skipped, or when the user stopped the job (which is then recorded).
  bool nameToWrite(std::string& name);
  // True when `path` is the output base or lies below it, with no "." or ".." component.
  bool isInsideOutput(const std::string& path) const;
  void countFailure() { ++failures_; }

  const RecoveryShared& shared() const { return shared_; }
  const RecoveryOptions& options() const { return options_; }
  Prompter& prompter() const;
  OperationReport& report() { return report_; }
  NameConflictPolicy& conflicts() { return conflicts_; }
  const FileFilter& filter() const { return options_.filter; }
  RecoveryControl& control() { return control_; }
  FsAnalyzer* analyser() const { return analyser_.get(); }
  const std::string& basePath() const { return basePath_; }
  // The limits of the output folder's file system (defaults until the output folder exists).
  const platform::PathLimits& outputLimits() const { return limits_; }

 private:
  // The path of `item` below the tree root: the texts from the top down, each repaired and
  // followed by "/", skipping empty texts and the top-level ".". False on skip or stop.
  bool itemPath(TreeItem item, std::string& path);
  bool prepareBase();
  void writeList();
  void writeTree();
  void writeListFile(const RecoveryListEntry& entry);
  void finish();

  RecoveryShared shared_;
  RecoveryOptions options_;
  RecoveryAnalyserMaker makeAnalyser_;
  OperationReport report_;
  NameConflictPolicy conflicts_;
  RecoveryControl control_;
  std::unique_ptr<FsAnalyzer> analyser_;
  std::string basePath_;  // absolute, ends in "/"
  platform::PathLimits limits_;
  TreeItem currentFolder_ = 0;
  std::vector<RecoveryListEntry> listEntries_;
  std::vector<TreeItem> treeItems_;
  bool treeForm_ = false;
  bool stopped_ = false;
  bool began_ = false;
  int failures_ = 0;
};

}  // namespace bravik
