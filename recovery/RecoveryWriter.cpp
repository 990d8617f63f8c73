#include "recovery/RecoveryWriter.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/FileTimes.h"
#include "recovery/FolderPreparation.h"
#include "recovery/RecoveryJob.h"
#include "services/TextIds.h"

namespace bravik {

namespace {
// Tree levels walked below one selected item; deeper folders are not written.
constexpr int kMaxTreeDepth = 256;

bool isDeletedFolderImage(int image) {
  return image == ImageDeletedFolder || image == ImageFoundByType || image == ImageRecycleBin;
}

// Files of a folder copied out of the tree at a time.
constexpr std::size_t kFileBatch = 1024;

// Copies the files of `folder` that the job takes, from index `next` on, at most kFileBatch of
// them looked at and none from `end` on, and moves `next` past them. The copies are taken under
// the shared tree lock, so that nothing which writes, prompts or sends holds it.
std::vector<FileItem> takeFiles(RecoveryJob& job, const FolderItem& folder, std::size_t& next,
                                std::size_t end) {
  std::vector<FileItem> taken;
  SharedTreeLock guard(*job.shared().treeLock);
  const std::deque<FileItem>& files = folder.files();
  const std::size_t stop = std::min({end, files.size(), next + kFileBatch});
  // A folder with fewer files than when the job came to it has no more to give.
  if (stop <= next) next = end;
  for (; next < stop; ++next) {
    const FileItem& file = files[next];
    if ((job.options().allFiles || file.deleted) && job.filter().acceptsFile(file.deleted != 0, file))
      taken.push_back(file);
  }
  return taken;
}

bool writeTreeLevel(RecoveryJob& job, TreeItem item, const std::string& parentPath, int depth);
}  // namespace

bool writeFileEntry(RecoveryJob& job, const FileItem& file, const std::string& folderPath) {
  if (file.name.empty()) return false;
  std::string name = file.name;
  if (!job.nameToWrite(name)) return true;
  if (folderPath.size() + name.size() > job.outputLimits().longestPath) {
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
  std::size_t end = 0;
  {
    SharedTreeLock guard(*job.shared().treeLock);
    end = folder.files().size();
  }
  bool prepared = false;
  std::string path = folderPath;
  // Each pass moves `next` on by at least one file.
  for (std::size_t next = 0; next < end;) {
    for (const FileItem& file : takeFiles(job, folder, next, end)) {
      if (job.stopRequested()) return true;
      if (!prepared) {
        bool skipped = false, stop = false;
        if (!prepareFolder(job, path, skipped, stop, &job.report())) return false;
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
  if (parentPath.size() + text.size() > job.outputLimits().longestPath) {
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
    const bool ok = prepareFolder(job, folderPath, skipped, stop, &job.report());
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
    const auto& hidden = job.options().hiddenItems;
    if (hidden && hidden->count(child) != 0) continue;
    result = writeTreeLevel(job, child, folderPath, depth + 1);
  }
  return result;
}

}  // namespace

}  // namespace bravik
