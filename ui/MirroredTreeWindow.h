#pragma once
// The folder tree as the analysers build it, shown live in a CFilesTreeView. The in-memory tree
// stays the model every reader walks; each change to it is replayed, in order, on the view's
// thread. A change is replayed with the position the item had among its siblings when it was
// made (after the same sibling), which is where the view puts it, since the view replays every
// earlier change first.
//
// Items the advanced filter takes out are hidden: walking by first child and next sibling
// passes over them, so every reader (the file list, the search, recoveries, a session's save)
// sees the tree as the filter shows it; the view hides them too.
#include <memory>
#include <mutex>
#include <unordered_set>

#include "base/HeadlessTreeWindow.h"

namespace bravik::ui {

class CFilesTreeView;

class MirroredTreeWindow : public TreeWindow {
 public:
  explicit MirroredTreeWindow(CFilesTreeView& view) : view_(view) {}

  TreeItem insertItem(TreeItem parent, TreeItem insertAfter, const std::string& text, int image,
                      int selectedImage, std::int64_t param) override;
  bool deleteItem(TreeItem item) override;
  void deleteAll() override;
  std::string itemText(TreeItem item) const override { return model_.itemText(item); }
  bool setItemText(TreeItem item, const std::string& text) override;
  bool itemImages(TreeItem item, int& image, int& selectedImage) const override {
    return model_.itemImages(item, image, selectedImage);
  }
  bool setItemImages(TreeItem item, int image, int selectedImage) override;
  std::int64_t itemParam(TreeItem item) const override { return model_.itemParam(item); }
  bool isExpanded(TreeItem item) const override { return model_.isExpanded(item); }
  TreeItem parent(TreeItem item) const override { return model_.parent(item); }
  TreeItem firstChild(TreeItem item) const override;
  TreeItem nextSibling(TreeItem item) const override;
  bool expand(TreeItem item, bool expanded) override;
  bool select(TreeItem item) override;
  TreeItem selected() const override { return model_.selected(); }

  // The view's own selection and expansion changes, recorded in the model without replaying.
  void noteSelected(TreeItem item) { model_.select(item); }
  void noteExpanded(TreeItem item, bool expanded) { model_.expand(item, expanded); }

  // The items the filter takes out (null: none); on the user-interface thread, while no worker
  // changes the tree.
  void setHiddenItems(std::shared_ptr<const std::unordered_set<TreeItem>> items);
  std::shared_ptr<const std::unordered_set<TreeItem>> hiddenItems() const;

 private:
  CFilesTreeView& view_;
  HeadlessTreeWindow model_;
  // Keeps each change and the sibling it reports together when several threads change the tree.
  std::mutex changeLock_;
  mutable std::mutex hiddenLock_;
  std::shared_ptr<const std::unordered_set<TreeItem>> hidden_;
  // Skips hidden items from `item` on along its siblings.
  TreeItem shown(TreeItem item) const;
};

}  // namespace bravik::ui
