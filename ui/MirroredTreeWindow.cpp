/*
 * Each change is applied to the headless model first, under changeLock_. Only when the model
 * accepts it is a matching mirror call queued to the view's thread, carrying copies of its values.
 * Holding the lock across both steps keeps the queued calls in the order the model saw the
 * changes. Reads go straight to the model. Sibling walks skip the hidden items, whose set is
 * swapped as a shared pointer under its own lock, so a reader keeps one consistent set while
 * walking.
 */
#include "ui/MirroredTreeWindow.h"

#include "ui/CFilesTreeView.h"
#include "ui/UiThread.h"

namespace bravik::ui {

TreeItem MirroredTreeWindow::insertItem(TreeItem parentItem, TreeItem insertAfter,
                                        const std::string& text, int image, int selectedImage,
                                        std::int64_t param) {
  std::lock_guard hold(changeLock_);
  const TreeItem item = model_.insertItem(parentItem, insertAfter, text, image, selectedImage, param);
  if (item == 0) return 0;
  // Parent and previous sibling are read back from the model rather than taken from the arguments,
  // so the view gets the position the model actually chose.
  const TreeItem under = model_.parent(item);
  const TreeItem after = model_.previousSibling(item);
  CFilesTreeView* view = &view_;
  postToUi(view, [view, item, under, after, text, image, selectedImage] {
    view->mirrorInsert(item, under, after, text, image, selectedImage);
  });
  return item;
}

bool MirroredTreeWindow::deleteItem(TreeItem item) {
  std::lock_guard hold(changeLock_);
  if (!model_.deleteItem(item)) return false;
  CFilesTreeView* view = &view_;
  postToUi(view, [view, item] { view->mirrorDelete(item); });
  return true;
}

void MirroredTreeWindow::deleteAll() {
  std::lock_guard hold(changeLock_);
  model_.deleteAll();
  CFilesTreeView* view = &view_;
  postToUi(view, [view] { view->mirrorClear(); });
}

bool MirroredTreeWindow::setItemText(TreeItem item, const std::string& text) {
  std::lock_guard hold(changeLock_);
  if (!model_.setItemText(item, text)) return false;
  CFilesTreeView* view = &view_;
  postToUi(view, [view, item, text] { view->mirrorText(item, text); });
  return true;
}

bool MirroredTreeWindow::setItemImages(TreeItem item, int image, int selectedImage) {
  std::lock_guard hold(changeLock_);
  if (!model_.setItemImages(item, image, selectedImage)) return false;
  CFilesTreeView* view = &view_;
  // Only the normal image is mirrored; the selected image stays in the model alone.
  postToUi(view, [view, item, image] { view->mirrorImage(item, image); });
  return true;
}

bool MirroredTreeWindow::expand(TreeItem item, bool expanded) {
  std::lock_guard hold(changeLock_);
  if (!model_.expand(item, expanded)) return false;
  CFilesTreeView* view = &view_;
  postToUi(view, [view, item, expanded] { view->mirrorExpand(item, expanded); });
  return true;
}

bool MirroredTreeWindow::select(TreeItem item) {
  std::lock_guard hold(changeLock_);
  if (!model_.select(item)) return false;
  CFilesTreeView* view = &view_;
  postToUi(view, [view, item] { view->mirrorSelect(item); });
  return true;
}

TreeItem MirroredTreeWindow::shown(TreeItem item) const {
  // The shared pointer is copied once, so the whole walk uses one set even if setHiddenItems
  // replaces it meanwhile.
  const std::shared_ptr<const std::unordered_set<TreeItem>> hidden = hiddenItems();
  if (!hidden) return item;
  while (item != 0 && hidden->count(item) != 0) item = model_.nextSibling(item);
  return item;
}

TreeItem MirroredTreeWindow::firstChild(TreeItem item) const { return shown(model_.firstChild(item)); }

TreeItem MirroredTreeWindow::nextSibling(TreeItem item) const { return shown(model_.nextSibling(item)); }

void MirroredTreeWindow::setHiddenItems(std::shared_ptr<const std::unordered_set<TreeItem>> items) {
  {
    std::lock_guard hold(hiddenLock_);
    hidden_ = items;
  }
  // The view is told outside hiddenLock_, with a raw pointer to the set. hidden_ keeps that set
  // alive until the next call.
  view_.showHidden(items.get());
}

std::shared_ptr<const std::unordered_set<TreeItem>> MirroredTreeWindow::hiddenItems() const {
  std::lock_guard hold(hiddenLock_);
  return hidden_;
}

}  // namespace bravik::ui
