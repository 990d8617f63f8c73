#pragma once
// The folder tree control as the analysers and the session file use it: items with a text, an
// image, a selected image and an integer parameter (the folder id); walking by parent, first
// child and next sibling; insertion at the root or under a parent, after an item, last, or
// sorted. The headless implementation (HeadlessTreeWindow) is the canonical model; a windowed
// front end presents it.
#include <cstdint>
#include <string>

namespace bravik {

using TreeItem = std::uintptr_t;  // 0: no item

// Special positions, numbered as the tree control of the original platform numbers them.
inline constexpr TreeItem kTreeRoot = static_cast<TreeItem>(-0x10000);
inline constexpr TreeItem kTreeFirst = static_cast<TreeItem>(-0x0FFFF);
inline constexpr TreeItem kTreeLast = static_cast<TreeItem>(-0x0FFFE);
// Insert among the siblings in order of their texts, compared ignoring case.
inline constexpr TreeItem kTreeSort = static_cast<TreeItem>(-0x0FFFD);

// Folder tree images.
enum TreeImage : int {
  ImageFolder = 1,
  ImageDeletedLike2 = 2,
  ImageDeletedFolder = 3,
  ImageMarkedFolder = 4,  // holds or leads to deleted entries
  ImageFoundByType = 5,
  ImageRecycleBin = 6,
  ImageRecycleBinMarked = 7,
};

class TreeWindow {
 public:
  virtual ~TreeWindow() = default;
  // Inserts under `parent` (kTreeRoot for the top level) after `insertAfter` (an item, kTreeFirst,
  // kTreeLast or kTreeSort). Returns the new item, or 0 when it cannot be inserted.
  virtual TreeItem insertItem(TreeItem parent, TreeItem insertAfter, const std::string& text,
                              int image, int selectedImage, std::int64_t param) = 0;
  // Deletes the item and everything under it.
  virtual bool deleteItem(TreeItem item) = 0;
  // Removes every item.
  virtual void deleteAll() = 0;

  virtual std::string itemText(TreeItem item) const = 0;
  virtual bool setItemText(TreeItem item, const std::string& text) = 0;
  // False when the item does not exist.
  virtual bool itemImages(TreeItem item, int& image, int& selectedImage) const = 0;
  virtual bool setItemImages(TreeItem item, int image, int selectedImage) = 0;
  virtual std::int64_t itemParam(TreeItem item) const = 0;
  // The expanded state (the only state the model keeps).
  virtual bool isExpanded(TreeItem item) const = 0;

  // kTreeRoot's first child is the first top-level item; the parent of a top-level item is 0.
  virtual TreeItem parent(TreeItem item) const = 0;
  virtual TreeItem firstChild(TreeItem item) const = 0;
  virtual TreeItem nextSibling(TreeItem item) const = 0;

  virtual bool expand(TreeItem item, bool expanded) = 0;
  virtual bool select(TreeItem item) = 0;
  virtual TreeItem selected() const = 0;
};

}  // namespace bravik
