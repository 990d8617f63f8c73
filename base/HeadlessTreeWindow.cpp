/*
 * Implements the tree in memory. Nodes live in a hash map keyed by handle, and the structure is
 * held in handles rather than pointers: each node's parent, previous and next sibling, and first
 * and last child, with firstRoot_ and lastRoot_ serving as the child links of the top level.
 * Handles come from a counter that starts at 1, so 0 always means none. Every public method takes
 * lock_ once, while the private helpers expect it to be held and do not lock.
 */
#include "base/HeadlessTreeWindow.h"

#include <cctype>

namespace bravik {

namespace {

// Case-insensitive order of texts (ASCII letters folded; other bytes compared as they are).
int compareIgnoringCase(const std::string& a, const std::string& b) {
  // The common prefix decides first; if it is equal, the shorter text sorts first, so "abc"
  // against "ABCD" gives -1.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The cast keeps bytes above 0x7F from being negative, which std::tolower does not accept.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

HeadlessTreeWindow::HeadlessTreeWindow() = default;
HeadlessTreeWindow::~HeadlessTreeWindow() = default;

HeadlessTreeWindow::Node* HeadlessTreeWindow::find(TreeItem item) const {
  const auto it = nodes_.find(item);
  return it == nodes_.end() ? nullptr : it->second.get();
}

std::pair<TreeItem*, TreeItem*> HeadlessTreeWindow::childLinks(TreeItem parent) {
  // Parent 0 stands for the top level; any other value must be an existing handle, since the node
  // it names is dereferenced.
  if (parent == 0) return {&firstRoot_, &lastRoot_};
  Node* p = find(parent);
  return {&p->firstChild, &p->lastChild};
}

TreeItem HeadlessTreeWindow::insertItem(TreeItem parent, TreeItem insertAfter,
                                        const std::string& text, int image, int selectedImage,
                                        std::int64_t param) {
  std::lock_guard<std::mutex> hold(lock_);
  // kTreeRoot is stored as 0, so top-level items record parent 0.
  if (parent == kTreeRoot) parent = 0;
  if (parent != 0 && !find(parent)) return 0;
  auto [first, last] = childLinks(parent);

  // The sibling the new item follows (0: it becomes the first child).
  TreeItem after = 0;
  if (insertAfter == kTreeLast) {
    // With no children yet, *last is 0 and the new item becomes the first child.
    after = *last;
  } else if (insertAfter == kTreeFirst) {
    after = 0;
  } else if (insertAfter == kTreeSort) {
    after = 0;
    // The scan stops at the first sibling whose text sorts after the new one, so the item goes
    // after any equal texts. With "a", "C", "d", inserting "b" lands after "a".
    for (TreeItem s = *first; s != 0; s = find(s)->next) {
      if (compareIgnoringCase(find(s)->text, text) > 0) break;
      after = s;
    }
  } else {
    Node* a = find(insertAfter);
    // insertAfter must be a child of the same parent; otherwise nothing is allocated and 0 is
    // returned.
    if (!a || a->parent != parent) return 0;
    after = insertAfter;
  }

  // The counter moves only after every check has passed, so a failed insert uses up no handle.
  const TreeItem handle = nextHandle_++;
  auto node = std::make_unique<Node>();
  node->text = text;
  node->image = image;
  node->selectedImage = selectedImage;
  node->param = param;
  node->parent = parent;
  node->prev = after;
  // The next sibling is whatever followed `after`, or the old first child when inserting at the
  // front.
  node->next = after ? find(after)->next : *first;
  // With no previous sibling the new item becomes the first child, and with no next one it becomes
  // the last.
  if (node->prev) find(node->prev)->next = handle; else *first = handle;
  if (node->next) find(node->next)->prev = handle; else *last = handle;
  nodes_.emplace(handle, std::move(node));
  return handle;
}

void HeadlessTreeWindow::unlink(Node& node) {
  // Only detaches the node from its siblings; its children stay linked to it until eraseSubtree
  // removes them.
  auto [first, last] = childLinks(node.parent);
  if (node.prev) find(node.prev)->next = node.next; else *first = node.next;
  if (node.next) find(node.next)->prev = node.prev; else *last = node.prev;
}

void HeadlessTreeWindow::eraseSubtree(TreeItem item) {
  // Depth first without recursion: a hostile disk can nest folders deeper than any stack.
  std::vector<TreeItem> pending{item};
  while (!pending.empty()) {
    const TreeItem current = pending.back();
    pending.pop_back();
    Node* node = find(current);
    if (!node) continue;
    // Children are read while the node is still present; each child is erased only when it is
    // popped later.
    for (TreeItem c = node->firstChild; c != 0; c = find(c)->next) pending.push_back(c);
    // Deleting the selected item or any of its ancestors clears the selection.
    if (selected_ == current) selected_ = 0;
    nodes_.erase(current);
  }
}

bool HeadlessTreeWindow::deleteItem(TreeItem item) {
  std::lock_guard<std::mutex> hold(lock_);
  if (item == kTreeRoot) {
    // nextHandle_ is not reset, so handles from before the clear are never handed out again.
    nodes_.clear();
    firstRoot_ = lastRoot_ = selected_ = 0;
    return true;
  }
  Node* node = find(item);
  if (!node) return false;
  // Unlinking has to come first, because it reads the neighbours' nodes and this node's parent
  // before the node is erased.
  unlink(*node);
  eraseSubtree(item);
  return true;
}

void HeadlessTreeWindow::deleteAll() { deleteItem(kTreeRoot); }

std::string HeadlessTreeWindow::itemText(TreeItem item) const {
  std::lock_guard<std::mutex> hold(lock_);
  const Node* node = find(item);
  // An unknown handle gives an empty string.
  return node ? node->text : std::string();
}

bool HeadlessTreeWindow::setItemText(TreeItem item, const std::string& text) {
  std::lock_guard<std::mutex> hold(lock_);
  Node* node = find(item);
  if (node) node->text = text;
  return node != nullptr;
}

bool HeadlessTreeWindow::itemImages(TreeItem item, int& image, int& selectedImage) const {
  std::lock_guard<std::mutex> hold(lock_);
  const Node* node = find(item);
  if (!node) return false;
  image = node->image;
  selectedImage = node->selectedImage;
  return true;
}

bool HeadlessTreeWindow::setItemImages(TreeItem item, int image, int selectedImage) {
  std::lock_guard<std::mutex> hold(lock_);
  Node* node = find(item);
  if (!node) return false;
  node->image = image;
  node->selectedImage = selectedImage;
  return true;
}

std::int64_t HeadlessTreeWindow::itemParam(TreeItem item) const {
  std::lock_guard<std::mutex> hold(lock_);
  const Node* node = find(item);
  // Returns 0 for an unknown handle, the same as for an item whose param is 0.
  return node ? node->param : 0;
}

bool HeadlessTreeWindow::isExpanded(TreeItem item) const {
  std::lock_guard<std::mutex> hold(lock_);
  const Node* node = find(item);
  return node && node->expanded;
}

TreeItem HeadlessTreeWindow::parent(TreeItem item) const {
  std::lock_guard<std::mutex> hold(lock_);
  const Node* node = find(item);
  return node ? node->parent : 0;
}

TreeItem HeadlessTreeWindow::firstChild(TreeItem item) const {
  std::lock_guard<std::mutex> hold(lock_);
  // Both 0 and kTreeRoot give the first top-level item.
  if (item == kTreeRoot || item == 0) return firstRoot_;
  const Node* node = find(item);
  return node ? node->firstChild : 0;
}

TreeItem HeadlessTreeWindow::nextSibling(TreeItem item) const {
  std::lock_guard<std::mutex> hold(lock_);
  const Node* node = find(item);
  return node ? node->next : 0;
}

TreeItem HeadlessTreeWindow::previousSibling(TreeItem item) const {
  std::lock_guard<std::mutex> hold(lock_);
  const Node* node = find(item);
  return node ? node->prev : 0;
}

bool HeadlessTreeWindow::expand(TreeItem item, bool expanded) {
  std::lock_guard<std::mutex> hold(lock_);
  Node* node = find(item);
  if (node) node->expanded = expanded;
  return node != nullptr;
}

bool HeadlessTreeWindow::select(TreeItem item) {
  std::lock_guard<std::mutex> hold(lock_);
  // Selecting 0 clears the selection; an unknown handle returns false and leaves the selection as
  // it was.
  if (item != 0 && !find(item)) return false;
  selected_ = item;
  return true;
}

TreeItem HeadlessTreeWindow::selected() const {
  std::lock_guard<std::mutex> hold(lock_);
  return selected_;
}

std::size_t HeadlessTreeWindow::itemCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return nodes_.size();
}

}  // namespace bravik
