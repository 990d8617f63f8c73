#pragma once
// The file list of the main window's upper right pane: the sub-folders and files of the folder
// selected in the tree, with size, type, recovery chance and times; sortable by any column,
// searchable by typing, refreshed row by row while an analysis adds files.
//
// The list runs on the user-interface thread only. It reads the folders' file lists under the
// shared TreeLock and never holds that lock while it asks the tree for anything.
#include <QTreeView>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/TreeWindow.h"
#include "recovery/RecoveryJob.h"

namespace bravik {
class FolderMap;
class GuiStateStore;
class TreeLock;
}  // namespace bravik

namespace bravik::ui {

// What the list needs of the main window.
struct ListContext {
  TreeWindow* tree = nullptr;
  FolderMap* folders = nullptr;
  TreeLock* treeLock = nullptr;
  GuiStateStore* guiState = nullptr;  // the column layout "FLC"
  // Computes the recovery chance of a file whose chance is unknown (ScanController).
  std::function<std::int32_t(std::uint32_t folderId, std::uint32_t fileId)> computeChance;
  // True while a recovery runs (recover commands are then unavailable).
  std::function<bool()> recoveryRunning;
  bool infoMode = false;  // offers "Log file info..."
};

class CFilesListView : public QTreeView {
  Q_OBJECT

 public:
  explicit CFilesListView(QWidget* parent = nullptr);
  // Stores the column layout (see saveColumns): the GuiStateStore must outlive the list.
  ~CFilesListView() override;

  // Called once: columns, images, the stored column layout.
  void bind(const ListContext& context);
  // Shows `item`'s folder (0: clears). When `item` is already shown, adds only `added` (a new
  // sub-folder) or, with `added` 0, the folder's newest file.
  void showFolder(TreeItem item, TreeItem added);
  // The child folder's tree image changed: its row follows when `shown` is the shown folder.
  void updateSubfolderIcon(TreeItem shown, TreeItem child);
  void clearList();
  TreeItem shownFolder() const;

  // The selected rows in list order, as a recovery selects them.
  std::vector<RecoveryListEntry> selectedEntries() const;
  // True when a selected row is a file that is not deleted (or a folder that is not marked).
  bool selectionHasExistingEntry() const;

  // Search by name: selects the next matching file after the focused row, skipping sub-folders
  // and, with `deletedOnly`, files that are not deleted. False when none follows.
  bool selectNextMatching(const std::string& text, bool wholeWord, bool matchCase,
                          bool deletedOnly);
  // Used once by the next showFolder that changes the folder.
  void setPendingSelection(const std::string& text, bool wholeWord, bool matchCase,
                           bool deletedOnly);

  // Stores the column layout in the GuiStateStore.
  void saveColumns();

  // Sorts by `column` as a click on its header does: a second click on the sort column
  // reverses the order; another column keeps the direction.
  void clickColumn(int column);

  // Typing is handled by the list's own type-ahead (letters, digits and spaces) instead.
  void keyboardSearch(const QString& search) override;

 signals:
  // A folder row was activated: the main window selects it in the tree.
  void folderActivated(bravik::TreeItem item);
  // Recover the selection (a file row activated, or the context menu's entry).
  void recoverRequested();
  // The info-mode entry "Log file info..." for the one selected file.
  void logFileInfoRequested(std::uint32_t folderId, std::uint32_t fileId);
  // The context menu's "view in sector viewer" (32806) for the one selected file.
  void sectorViewerRequested(std::uint32_t folderId, std::uint32_t fileId);
  // The focused file changed (folderId 0 and fileId 0: no file is focused).
  void focusedFileChanged(std::uint32_t folderId, std::uint32_t fileId);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  struct State;
  void fillFolder(TreeItem item);
  void addSubfolderRow(TreeItem added);
  void addNewestFile();
  void applyColumns();
  void sortRows(int column, int direction);
  void fitNameColumn();
  // The width a date column needs for the locale's widest short date and time.
  int dateColumnWidth() const;
  void activateFocused();
  // Type-ahead: true when the key was taken.
  bool typeAhead(const QKeyEvent& event);
  void selectOnly(int row);
  std::vector<int> selectedRowNumbers() const;

  std::unique_ptr<State> state_;
};

}  // namespace bravik::ui
