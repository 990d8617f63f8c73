/*
 * Shows the folder tree in a QTreeWidget and hands out a MirroredTreeWindow built on it as the
 * TreeWindow from model(). Each widget carries its TreeItem handle in a data role, and items_ maps
 * handles back to widgets; the mirror methods keep both in step for inserts, deletes, text,
 * images, expansion and selection. Current-item changes always go to the mirror, but go out as
 * folderSelected only while quiet_ is clear. clearAll and mirrorClear set quiet_ to hold back the
 * signals that their clearing causes.
 */
#include "ui/CFilesTreeView.h"

#include <QContextMenuEvent>
#include <QHeaderView>

#include "ui/Icons.h"
#include "ui/MirroredTreeWindow.h"

namespace bravik::ui {

namespace {

constexpr int kItemRole = Qt::UserRole + 1;
// Folder levels walked for a path.
constexpr int kMaxDepth = 4096;

}  // namespace

TreeItem treeItemOf(const QTreeWidgetItem* widget) {
  // A null widget, such as when there is no current item, maps to handle 0.
  return widget ? widget->data(0, kItemRole).value<quintptr>() : 0;
}

CFilesTreeView::CFilesTreeView(QWidget* parent)
    : QTreeWidget(parent), mirror_(new MirroredTreeWindow(*this)) {
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { onCurrentChanged(current); });
  connect(this, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* widget) { mirror_->noteExpanded(treeItemOf(widget), true); });
  connect(this, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* widget) { mirror_->noteExpanded(treeItemOf(widget), false); });
}

CFilesTreeView::~CFilesTreeView() { delete mirror_; }

TreeWindow& CFilesTreeView::model() { return *mirror_; }

void CFilesTreeView::clearAll() {
  quiet_ = true;
  mirror_->deleteAll();
  mirrorClear();
  quiet_ = false;
  emit folderSelected(0);
}

std::string CFilesTreeView::itemPath(TreeItem item) const {
  std::vector<std::string> parts;
  // The walk stops at handle 0 or after kMaxDepth levels, so a parent cycle cannot loop forever.
  for (int depth = 0; item != 0 && depth < kMaxDepth; ++depth) {
    std::string text = mirror_->itemText(item);
    if (!text.empty() && text != ".") parts.push_back(std::move(text));
    item = mirror_->parent(item);
  }
  std::string path;
  // Parts were gathered leaf first and are joined root first, each followed by a slash: a root
  // "data" with a child "docs" gives "data/docs/", while empty and "." names add nothing.
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) path += *part + "/";
  return path;
}

void CFilesTreeView::selectItem(TreeItem item) {
  QTreeWidgetItem* widget = widgetItem(item);
  // A handle without a widget leaves the selection unchanged.
  if (!widget) return;
  clearSelection();
  setCurrentItem(widget);
  widget->setSelected(true);
  scrollToItem(widget);
}

std::vector<TreeItem> CFilesTreeView::selectedFolders() const {
  std::vector<TreeItem> folders;
  // selectedItems() comes in selection order; the tree order is walked instead.
  for (QTreeWidgetItemIterator it(const_cast<CFilesTreeView*>(this), QTreeWidgetItemIterator::Selected); *it; ++it)
    folders.push_back(treeItemOf(*it));
  return folders;
}

TreeItem CFilesTreeView::currentFolder() const { return treeItemOf(currentItem()); }

void CFilesTreeView::mirrorInsert(TreeItem item, TreeItem parentItem, TreeItem after,
                                  const std::string& text, int image, int) {
  // Handle 0 as the parent means top level; with an unknown parent the insert is dropped, adding
  // no widget and no map entry.
  QTreeWidgetItem* under = parentItem == 0 ? invisibleRootItem() : widgetItem(parentItem);
  if (!under) return;
  auto* widget = new QTreeWidgetItem;
  widget->setText(0, QString::fromStdString(text));
  widget->setIcon(0, imageIcon(image));
  widget->setData(0, kItemRole, QVariant::fromValue<quintptr>(item));
  QTreeWidgetItem* before = after == 0 ? nullptr : widgetItem(after);
  // The new widget goes right after `after`; with no `after`, or one that is not among this
  // parent's children, it becomes the first child.
  const int index = before ? under->indexOfChild(before) + 1 : 0;
  under->insertChild(index, widget);
  items_[item] = widget;
}

void CFilesTreeView::mirrorDelete(TreeItem item) {
  QTreeWidgetItem* widget = widgetItem(item);
  if (!widget) return;
  // The whole subtree's handles leave items_ first, because deleting the widget also deletes its
  // children, and their entries would otherwise point at freed items.
  forgetSubtree(widget);
  delete widget;
}

void CFilesTreeView::mirrorClear() {
  const bool wasQuiet = quiet_;
  // quiet_ is restored rather than cleared, so a call from within clearAll stays quiet until
  // clearAll itself ends.
  quiet_ = true;
  items_.clear();
  clear();
  quiet_ = wasQuiet;
}

void CFilesTreeView::mirrorText(TreeItem item, const std::string& text) {
  if (QTreeWidgetItem* widget = widgetItem(item)) widget->setText(0, QString::fromStdString(text));
}

void CFilesTreeView::mirrorImage(TreeItem item, int image) {
  if (QTreeWidgetItem* widget = widgetItem(item)) widget->setIcon(0, imageIcon(image));
}

void CFilesTreeView::mirrorExpand(TreeItem item, bool expanded) {
  if (QTreeWidgetItem* widget = widgetItem(item)) widget->setExpanded(expanded);
}

void CFilesTreeView::mirrorSelect(TreeItem item) {
  // Handle 0 clears both the selection and the current item.
  if (item == 0) {
    clearSelection();
    setCurrentItem(nullptr);
    return;
  }
  selectItem(item);
}

void CFilesTreeView::showHidden(const std::unordered_set<TreeItem>* hidden) {
  // A null set shows every item; otherwise exactly the items in the set are hidden.
  for (const auto& [item, widget] : items_) widget->setHidden(hidden && hidden->count(item) != 0);
}

void CFilesTreeView::contextMenuEvent(QContextMenuEvent* event) {
  // A click on an item selects it first, keeping the other selected items only when the click
  // hits one of them.
  if (event->reason() == QContextMenuEvent::Mouse) {
    if (QTreeWidgetItem* hit = itemAt(event->pos()); hit && !hit->isSelected()) {
      clearSelection();
      setCurrentItem(hit);
      hit->setSelected(true);
    }
  }
  if (!selectedItems().isEmpty()) {
    QPoint at = event->globalPos();
    // For a keyboard request, the menu point is the current item's bottom left corner.
    if (event->reason() != QContextMenuEvent::Mouse)
      at = viewport()->mapToGlobal(visualItemRect(currentItem()).bottomLeft());
    emit contextMenuWanted(at);
  }
}

QTreeWidgetItem* CFilesTreeView::widgetItem(TreeItem item) const {
  const auto found = items_.find(item);
  return found == items_.end() ? nullptr : found->second;
}

void CFilesTreeView::forgetSubtree(QTreeWidgetItem* widget) {
  // Walks the subtree with an explicit stack; the order does not matter, since each handle is only
  // erased.
  std::vector<QTreeWidgetItem*> pending{widget};
  while (!pending.empty()) {
    QTreeWidgetItem* next = pending.back();
    pending.pop_back();
    items_.erase(treeItemOf(next));
    for (int i = 0; i < next->childCount(); ++i) pending.push_back(next->child(i));
  }
}

void CFilesTreeView::onCurrentChanged(QTreeWidgetItem* current) {
  const TreeItem item = treeItemOf(current);
  mirror_->noteSelected(item);
  // The mirror learns of every change, so its selection stays current even while quiet_ holds the
  // signal back.
  if (!quiet_) emit folderSelected(item);
}

}  // namespace bravik::ui
