#pragma once
// What a main-window command over the analysis's listing works on: the window (the parent of
// its dialogs), the settings, the folder tree and the file list, and the folder model with its
// lock.
class QWidget;

namespace bravik {
class FolderMap;
class SettingsStore;
class TreeLock;
}  // namespace bravik

namespace bravik::ui {

class CFilesListView;
class CFilesTreeView;

struct ListingViews {
  QWidget* window = nullptr;
  SettingsStore* settings = nullptr;
  CFilesTreeView* tree = nullptr;
  CFilesListView* list = nullptr;
  FolderMap* folders = nullptr;
  TreeLock* treeLock = nullptr;
};

}  // namespace bravik::ui
