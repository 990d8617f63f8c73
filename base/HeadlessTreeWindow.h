#pragma once
// The canonical in-memory folder tree. Every operation takes one lock, so an analysis worker may
// build the tree while another thread reads it; item handles stay valid until their item is
// deleted and are never reused.
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/TreeWindow.h"

namespace bravik {

class HeadlessTreeWindow : public TreeWindow {
 public:
  HeadlessTreeWindow();
  ~HeadlessTreeWindow() override;

  TreeItem insertItem(TreeItem parent, TreeItem insertAfter, const std::string& text, int image,
                      int selectedImage, std::int64_t param) override;
  bool deleteItem(TreeItem item) override;
  void deleteAll() override;
  std::string itemText(TreeItem item) const override;
  bool setItemText(TreeItem item, const std::string& text) override;
  bool itemImages(TreeItem item, int& image, int& selectedImage) const override;
  bool setItemImages(TreeItem item, int image, int selectedImage) override;
  std::int64_t itemParam(TreeItem item) const override;
  bool isExpanded(TreeItem item) const override;
  TreeItem parent(TreeItem item) const override;
  TreeItem firstChild(TreeItem item) const override;
  TreeItem nextSibling(TreeItem item) const override;
  bool expand(TreeItem item, bool expanded) override;
  bool select(TreeItem item) override;
  TreeItem selected() const override;

  // The sibling before `item`; 0 for a first child or an unknown item.
  TreeItem previousSibling(TreeItem item) const;
  std::size_t itemCount() const;

 private:
  // Siblings form a doubly linked list, so walking, appending and deleting cost O(1); a sorted
  // insertion scans the siblings as the control does.
  struct Node {
    std::string text;
    int image = 0;
    int selectedImage = 0;
    std::int64_t param = 0;
    bool expanded = false;
    TreeItem parent = 0;  // 0 for top-level items
    TreeItem prev = 0, next = 0;
    TreeItem firstChild = 0, lastChild = 0;
  };

  Node* find(TreeItem item) const;
  // The (first, last) child links of `parent` (0 = the top level).
  std::pair<TreeItem*, TreeItem*> childLinks(TreeItem parent);
  void unlink(Node& node);
  void eraseSubtree(TreeItem item);

  mutable std::mutex lock_;
  std::unordered_map<TreeItem, std::unique_ptr<Node>> nodes_;
  TreeItem firstRoot_ = 0, lastRoot_ = 0;
  TreeItem nextHandle_ = 1;
  TreeItem selected_ = 0;
};

}  // namespace bravik
