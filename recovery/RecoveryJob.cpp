/*
 * Runs one recovery of the user's selection, either tree items or file list entries. run makes the
 * analyser and prepares the output folder as basePath_. It then walks the selection, building each
 * target folder through itemPath and prepareFolder and handing files and folders to the writer.
 * finish reports the outcome to the main window. Names pass through repairName, whose prompt
 * answers can fix the replacement character for the rest of the job. stopRequested is checked
 * between entries, so a stop takes effect before the next one.
 */
#include "recovery/RecoveryJob.h"

#include <optional>

#include "fs/FolderItem.h"
#include "platform/Folders.h"
#include "recovery/FolderPreparation.h"
#include "recovery/NameRules.h"
#include "recovery/RecoveryWriter.h"
#include "services/TextIds.h"

namespace bravik {

namespace {
// Levels of ancestors walked for an item's path.
constexpr int kMaxItemDepth = 256;

// Images from ImageDeletedLike2 through ImageRecycleBinMarked mark a deleted item, so this test
// relies on the order of those constants.
bool isDeletedImage(int image) {
  return image >= ImageDeletedLike2 && image <= ImageRecycleBinMarked;
}
}  // namespace

RecoveryJob::RecoveryJob(const RecoveryShared& shared, RecoveryOptions options,
                         RecoveryAnalyserMaker makeAnalyser)
    : shared_(shared),
      options_(std::move(options)),
      makeAnalyser_(std::move(makeAnalyser)),
      conflicts_(shared.prompter ? *shared.prompter : bravik::prompter(), options_.conflictMode) {
  // The control block takes the shared stop flag and progress sink.
  control_.cancel = shared_.stop;
  control_.progress = shared_.progress;
}

void RecoveryJob::selectListEntries(TreeItem currentFolder,
                                    std::vector<RecoveryListEntry> entries) {
  treeForm_ = false;
  currentFolder_ = currentFolder;
  listEntries_ = std::move(entries);
}

void RecoveryJob::selectTreeItems(std::vector<TreeItem> items) {
  treeForm_ = true;
  treeItems_ = std::move(items);
}

bool RecoveryJob::applyDeletedOnlyRule(bool sourceIsPartition) {
  bool liveEntry = false;
  // A folder counts as live when its images cannot be read or its image lies outside the deleted
  // range.
  auto folderIsLive = [this](TreeItem item) {
    int image = 0, selectedImage = 0;
    return !shared_.tree->itemImages(item, image, selectedImage) || !isDeletedImage(image);
  };
  if (treeForm_) {
    for (TreeItem item : treeItems_) liveEntry = liveEntry || folderIsLive(item);
  } else {
    Ref<FolderItem> folder =
        shared_.folders->find(static_cast<std::uint32_t>(shared_.tree->itemParam(currentFolder_)));
    {
      SharedTreeLock guard(*shared_.treeLock);
      for (const RecoveryListEntry& entry : listEntries_) {
        if (entry.folderItem != 0) continue;
        const FileItem* file = folder ? folder->findFile(entry.fileId) : nullptr;
        // A file that is no longer found in the folder also counts as live.
        liveEntry = liveEntry || !file || !file->deleted;
      }
    }
    // Folder entries are tested in a second loop, after the tree lock guard has gone out of scope.
    for (const RecoveryListEntry& entry : listEntries_)
      if (entry.folderItem != 0) liveEntry = liveEntry || folderIsLive(entry.folderItem);
  }
  // A partition source, any live entry or an existing-only filter turns allFiles on; nothing here
  // turns it off.
  if (sourceIsPartition || liveEntry || options_.filter.showsExistingOnly()) options_.allFiles = true;
  return options_.allFiles;
}

Prompter& RecoveryJob::prompter() const {
  return shared_.prompter ? *shared_.prompter : bravik::prompter();
}

bool RecoveryJob::stopRequested() const {
  return stopped_ || (shared_.stop && shared_.stop->load());
}

RecoveryJob::Repair RecoveryJob::repairName(std::string& name) {
  if (!needsRepair(name) && name.size() <= limits_.longestName) return Repair::Use;
  const std::string found = name;
  // Any replacement other than '?' repairs without asking, so "a?b" with '_' gives "a_b"; '?'
  // means the user is asked.
  if (options_.replacement != '?') {
    name = repairedName(name, options_.replacement);
  } else {
    NameRepair answer;
    const NameRepairAnswer choice = prompter().repairName(name, answer);
    // Replace-all keeps the chosen character for every later name in this job; otherwise the next
    // bad name prompts again.
    options_.replacement = answer.replaceAll ? answer.replacement : '?';
    switch (choice) {
      case NameRepairAnswer::Skip:
        return Repair::Skip;
      case NameRepairAnswer::Stop:
        return Repair::Stop;
      case NameRepairAnswer::Use:
        break;
    }
    // A prompt that hands back an unwritable name still gets a safe one.
    name = isValidNewName(answer.newName) ? answer.newName : repairedName(answer.newName, '_');
    if (name.empty()) return Repair::Skip;
  }
  // Applies to automatic and prompted names alike; the warning records both the found name and the
  // shortened one.
  if (name.size() > limits_.longestName) {
    name = shortenedName(name, limits_.longestName);
    report_.addResourceLine(ReportLineKind::Warning, TextId::NameShortened, {found, name});
  }
  return Repair::Use;
}

bool RecoveryJob::isInsideOutput(const std::string& path) const {
  // Outside the prefix, only the base folder itself without its trailing slash is accepted: with
  // base "/out/", "/out" passes and "/other" fails.
  if (basePath_.empty() || path.compare(0, basePath_.size(), basePath_) != 0) {
    return path + "/" == basePath_ && !basePath_.empty();
  }
  std::size_t start = basePath_.size();
  // Each pass consumes one component and its slash.
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view component(path.data() + start, end - start);
    // Empty and dot components are refused, so "/out/a/../b" and "/out//a" both fail.
    if (component.empty() || isDotName(component)) return false;
    start = end + 1;
  }
  return true;
}

bool RecoveryJob::itemPath(TreeItem item, std::string& path) {
  std::vector<std::string> texts;
  for (int depth = 0; item != 0 && depth < kMaxItemDepth; ++depth) {
    std::string text = shared_.tree->itemText(item);
    const TreeItem parent = shared_.tree->parent(item);
    // Empty texts and a root named "." add nothing: for a root "." above "docs" above "photos",
    // the path gains "docs/photos/".
    if (!text.empty() && !(text == "." && parent == 0)) texts.push_back(std::move(text));
    item = parent;
  }
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
    if (!nameToWrite(*it)) return false;
    path += *it + "/";
  }
  return true;
}

bool RecoveryJob::nameToWrite(std::string& name) {
  const Repair repair = repairName(name);
  // Stop also marks the job stopped, while Skip only drops this name.
  if (repair == Repair::Stop) setStopped();
  return repair == Repair::Use;
}

bool RecoveryJob::prepareBase() {
  basePath_ = platform::absolutePath(options_.outputFolder);
  if (basePath_.empty()) return false;
  std::string path = basePath_;
  // The user's own folder may be anywhere; absolutePath left no "." or ".." in it.
  basePath_ = "/";
  bool skipped = false, stop = false;
  // No report is passed, so a failure to create the base is shown in a message box, and a skipped
  // repair refuses the job too.
  if (!prepareFolder(*this, path, skipped, stop, nullptr) || skipped) return false;
  if (stop) setStopped();
  if (path.back() != '/') path += '/';
  basePath_ = path;
  // Limits are read from the prepared base, so later names are measured against the output's own
  // file system.
  limits_ = platform::pathLimits(basePath_);
  return !stop;
}

void RecoveryJob::writeListFile(const RecoveryListEntry& entry) {
  std::string path = basePath_;
  if (options_.restoreStructure && !itemPath(currentFolder_, path)) return;
  Ref<FolderItem> folder =
      shared_.folders->find(static_cast<std::uint32_t>(shared_.tree->itemParam(currentFolder_)));
  if (!folder) return;
  // A copy: the tree lock is let go before anything is prompted, written or sent.
  std::optional<FileItem> file;
  {
    SharedTreeLock guard(*shared_.treeLock);
    const FileItem* found = folder->findFile(entry.fileId);
    // The name check drops an entry whose file id now belongs to a different file.
    if (found && found->name == entry.fileName) file = *found;
  }
  if (!file) return;
  bool written = false;
  bool skipped = false, stop = false;
  if (prepareFolder(*this, path, skipped, stop, &report_)) {
    if (stop) setStopped();
    if (skipped || stop) return;
    if (path.back() != '/') path += '/';
    // A file is written only when its folder is ready; a failed folder falls through and counts as
    // a failure.
    written = writeFileEntry(*this, *file, path);
  }
  if (!written) {
    ++failures_;
    report_.addResourceLine(ReportLineKind::Error, TextId::FileNotRecovered, {entry.fileName});
  }
}

void RecoveryJob::writeList() {
  for (const RecoveryListEntry& entry : listEntries_) {
    if (stopRequested()) break;
    if (entry.folderItem == 0) {
      writeListFile(entry);
      continue;
    }
    std::string path = basePath_;
    if (options_.restoreStructure && !itemPath(currentFolder_, path)) continue;
    writeTreeItem(*this, entry.folderItem, path);
  }
}

void RecoveryJob::writeTree() {
  for (TreeItem item : treeItems_) {
    if (stopRequested()) break;
    std::string path = basePath_;
    if (options_.restoreStructure) {
      // The folder path is built from the item's parent, and the item itself is handed to
      // writeTreeItem under that path.
      if (!itemPath(shared_.tree->parent(item), path)) {
        if (stopRequested()) break;
        continue;
      }
      bool skipped = false, stop = false;
      if (!prepareFolder(*this, path, skipped, stop, &report_) || skipped)
        continue;
      if (stop) {
        setStopped();
        break;
      }
      if (path.back() != '/') path += '/';
    }
    writeTreeItem(*this, item, path);
  }
}

int RecoveryJob::run() {
  if (shared_.mainWindow) shared_.mainWindow->send(MsgBusy{true});
  analyser_ = makeAnalyser_ ? makeAnalyser_(report_) : nullptr;
  // The output is prepared only when an analyser was made; without it nothing is written, but
  // finish still runs.
  began_ = analyser_ && prepareBase();
  if (began_) {
    if (treeForm_) {
      writeTree();
    } else {
      writeList();
    }
  }
  finish();
  return failures_;
}

void RecoveryJob::finish() {
  analyser_.reset();
  if (shared_.progress) shared_.progress->setPosition(0);
  if (shared_.mainWindow) {
    shared_.mainWindow->send(MsgBusy{false});
    // The status carries whether the job began and how many files failed.
    shared_.mainWindow->send(MsgRecoveryStatus{std::nullopt, began_, static_cast<std::uint32_t>(failures_)});
  }
  report_.show();
  // Last, so that whoever waits for the flag finds the job's work and messages done.
  if (shared_.running) shared_.running->store(false);
}

}  // namespace bravik
