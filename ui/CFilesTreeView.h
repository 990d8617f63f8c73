#pragma once
// The folder tree of the main window's left pane: shows the folder tree the analysers build
// (through MirroredTreeWindow), with several items selectable at once for recovery. Selecting a
// folder tells the main window, which fills the file list with it.
#include <QTreeWidget>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/TreeWindow.h"

namespace bravik::ui {

class MirroredTreeWindow;

class CFilesTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CFilesTreeView(QWidget* parent = nullptr);
  ~CFilesTreeView() override;

  // The tree the analysers change; its changes appear here.
  TreeWindow& model();
  MirroredTreeWindow& mirror() { return *mirror_; }

  // Removes the selection and every item without reporting selection changes, then reports
  // that no folder is selected.
  void clearAll();
  // The texts of the item's ancestors and the item, from the top down, each followed by "/",
  // skipping empty texts and ".".
  std::string itemPath(TreeItem item) const;
  // Makes `item` the only selection and scrolls it into view.
  void selectItem(TreeItem item);
  // The selected folders in tree order.
  std::vector<TreeItem> selectedFolders() const;
  // The item under the current item (0 when none).
  TreeItem currentFolder() const;

  // --- Replayed changes of the model, on the user-interface thread ---
  void mirrorInsert(TreeItem item, TreeItem parent, TreeItem after, const std::string& text,
                    int image, int selectedImage);
  void mirrorDelete(TreeItem item);
  void mirrorClear();
  void mirrorText(TreeItem item, const std::string& text);
  void mirrorImage(TreeItem item, int image);
  void mirrorExpand(TreeItem item, bool expanded);
  void mirrorSelect(TreeItem item);
  // Hides the items the filter takes out (null: shows every item again).
  void showHidden(const std::unordered_set<TreeItem>* hidden);

 signals:
  // The current folder changed (0: none).
  void folderSelected(bravik::TreeItem item);
  // The user asked for the tree's context menu on a selection.
  void contextMenuWanted(const QPoint& globalPosition);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QTreeWidgetItem* widgetItem(TreeItem item) const;
  void forgetSubtree(QTreeWidgetItem* widget);
  void onCurrentChanged(QTreeWidgetItem* current);

  MirroredTreeWindow* mirror_;
  std::unordered_map<TreeItem, QTreeWidgetItem*> items_;
  bool quiet_ = false;  // no selection reports while clearing
};

// The tree item a widget item stands for.
TreeItem treeItemOf(const QTreeWidgetItem* widget);

}  // namespace bravik::ui
