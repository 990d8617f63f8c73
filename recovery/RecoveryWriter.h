#pragma once
// Writing found files and folders of a recovery job. Folder paths end in "/". Each function
// returns true when it wrote, or skipped by the user's choice, or was stopped (the job then
// reports stopRequested()); false when it failed, which makes the caller add a report line.
#include <string>

#include "base/TreeWindow.h"
#include "fs/FileItem.h"
#include "fs/FolderItem.h"

namespace bravik {

class RecoveryJob;

// Writes one file into `folderPath` (which must exist) through the job's analyser, then stamps
// the entry's last-write time on it.
bool writeFileEntry(RecoveryJob& job, const FileItem& file, const std::string& folderPath);
// Writes the taken files of `folder` (every file with the all-files flag, else the deleted ones,
// as the filter allows) into `folderPath`, which is created before the first taken file.
bool writeFolderFiles(RecoveryJob& job, const FolderItem& folder, const std::string& folderPath);
// Writes the folder of tree item `item` below `parentPath`, and recursively its child folders.
// A top-level "." (the volume's root) writes straight into `parentPath`.
bool writeTreeItem(RecoveryJob& job, TreeItem item, const std::string& parentPath);

}  // namespace bravik
