#pragma once
// One row of the file list: a sub-folder of the folder shown, or one of its files.
#include <QString>

#include <cstdint>
#include <string>

#include "base/TreeWindow.h"
#include "fs/RecoveryChance.h"
#include "ui/FileTypeNames.h"

namespace bravik {
struct FileItem;
class FolderItem;
}  // namespace bravik

namespace bravik::ui {

struct ListRow {
  std::int32_t folderId = -1;  // the folder holding the file; -1 for a sub-folder row
  std::string name;            // UTF-8, as found
  QString displayName;         // the same, for showing and comparing
  int icon = 0;                // sub-folders: the tree image; files: 2 deleted, else 0
  std::uint64_t modification = 0;  // FILETIME
  std::uint64_t creation = 0;      // FILETIME
  bool hasTimes = false;           // false for a sub-folder missing from the folder map
  std::uint64_t size = 0;          // bytes; 0 for sub-folders
  // The texts of the size and the times, made when first shown (see makeTexts).
  bool textsMade = false;
  QString modificationText;
  QString creationText;
  QString sizeText;                // empty for sub-folders
  TreeItem folderItem = 0;     // the sub-folder's tree item; 0 for a file
  std::uint32_t fileId = 0;    // a file's id in its folder
  std::int32_t chance = ChanceNone;
  int typeIndex = kTypeNotLooked;

  bool isFolder() const { return folderItem != 0; }
};

// The row of a file of folder `folderId`. The caller holds the TreeLock shared.
ListRow fileRow(const FileItem& file, std::int32_t folderId);
// The row of the sub-folder shown by tree item `item`, with the times of `folder` (null: none
// known). The caller holds the TreeLock shared when `folder` is given.
ListRow folderRow(TreeItem item, const std::string& text, int image, const FolderItem* folder);
// Fills the row's size and time texts unless it has them already.
void makeTexts(ListRow& row);
// A FILETIME as the user's locale writes a short date and time, in local time.
QString fileTimeText(std::uint64_t fileTime);

}  // namespace bravik::ui
