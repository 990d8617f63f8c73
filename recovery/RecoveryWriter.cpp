#include "recovery/RecoveryWriter.h"

#include "platform/FileTimes.h"
#include "recovery/FolderPreparation.h"
#include "recovery/RecoveryJob.h"
#include "services/TextIds.h"

namespace bravik {

namespace {
// Folder paths prepared for a folder's files may hold this many bytes less one.
constexpr std::size_t kFolderBuffer = 4096;
// Tree levels walked below one selected item; deeper folders are not written.
constexpr int kMaxTreeDepth = 256;

bool isDeletedFolderImage(int image) {
  return image == ImageDeletedFolder || image == ImageFoundByType || image == ImageRecycleBin;
}

bool writeTreeLevel(RecoveryJob& job, TreeItem item, const std::string& parentPath, int depth);
}  // namespace

bool writeFileEntry(RecoveryJob& job, const FileItem& file, const std::string& folderPath) {
  if (file.name.empty()) return false;
  std::string name = file.name;
  if (!job.nameToWrite(name)) return true;
  if (folderPath.size() + name.size() > kMaxOutputPath) {
    job.report().addResourceLine(ReportLineKind::Error, TextId::PathTooLong, {folderPath + name});
    return false;
  }
  std::string path = folderPath + name;
  if (!job.isInsideOutput(path)) return false;
  bool useNewPath = false;
  std::string newPath;
  if (!job.conflicts().resolveConflict(path, useNewPath, newPath)) return true;
  if (useNewPath) path = newPath;
  if (job.stopRequested()) {
    job.setStopped();
    return true;
  }
  if (job.shared().mainWindow) {
    job.shared().mainWindow->send(MsgRecoveryStatus{name});
  }
  FsAnalyzer* analyser = job.analyser();
  if (!analyser || !analyser->recoverFile(file.location, file.size, path, job.options().streams,
                                          &job.control(), &job.report())) {
    return false;
  }
  // The content is what counts; a file system that keeps no times does not fail the file.
  platform::setModificationTime(path, file.modification);
  return true;
}

bool writeFolderFiles(RecoveryJob& job, const FolderItem& folder, const std::string& folderPath) {
  SharedTreeLock guard(*job.shared().treeLock);
  bool prepared = false;
  std::string path = folderPath;
  for (const FileItem& file : folder.files()) {
    if (job.stopRequested()) return true;
    if (!(job.options().allFiles || file.deleted) || !job.filter().accepts(file)) continue;
    if (!prepared) {
      bool skipped = false, stop = false;
      if (!prepareFolder(job, path, kFolderBuffer, skipped, stop, &job.report())) return false;
      if (stop) job.setStopped();
      if (skipped || stop) return true;
      if (!path.empty() && path.back() != '/') path += '/';
      prepared = true;
    }
    if (!writeFileEntry(job, file, path)) {
      job.countFailure();
      job.report().addResourceLine(ReportLineKind::Error, TextId::FileNotRecovered, {file.name});
    }
  }
  return true;
}

bool writeTreeItem(RecoveryJob& job, TreeItem item, const std::string& parentPath) {
  return writeTreeLevel(job, item, parentPath, 0);
}

namespace {

bool writeTreeLevel(RecoveryJob& job, TreeItem item, const std::string& parentPath, int depth) {
  const TreeWindow& tree = *job.shared().tree;
  std::string text = tree.itemText(item);
  if (text.empty() || depth > kMaxTreeDepth) return false;
  if (parentPath.size() + text.size() > kMaxOutputPath) {
    // Nothing below the folder can be written: that counts as a failed recovery.
    job.report().addResourceLine(ReportLineKind::Error, TextId::PathTooLong, {parentPath + text});
    job.countFailure();
    return false;
  }
  std::string folderPath = parentPath;
  // Only the volume's root, a top-level ".", merges into its parent; any other "." is repaired.
  if (!(text == "." && tree.parent(item) == 0)) {
    if (!job.nameToWrite(text)) return true;
    folderPath += text + "/";
  }
  int image = 0, selectedImage = 0;
  tree.itemImages(item, image, selectedImage);
  if (job.options().allFiles || isDeletedFolderImage(image)) {
    bool skipped = false, stop = false;
    const bool ok = prepareFolder(job, folderPath, kFolderBuffer, skipped, stop, &job.report());
    if (stop) job.setStopped();
    if (skipped || stop) return true;
    if (!ok) return false;
    if (folderPath.back() != '/') folderPath += '/';
  }
  if (Ref<FolderItem> folder =
          job.shared().folders->find(static_cast<std::uint32_t>(tree.itemParam(item)))) {
    // A folder that cannot be created fails its files only; its child folders are still tried.
    writeFolderFiles(job, *folder, folderPath);
    if (job.stopRequested()) return true;
  }
  bool result = true;
  for (TreeItem child = tree.firstChild(item); child != 0 && !job.stopRequested();
       child = tree.nextSibling(child)) {
    result = writeTreeLevel(job, child, folderPath, depth + 1);
  }
  return result;
}

}  // namespace

}  // namespace bravik
