#include "app/session/SessionTree.h"

#include <limits>
#include <vector>

namespace bravik {

namespace {

// `text` cut to kSessionTreeTextLimit characters; a continuation byte never starts a character.
std::string limitedText(const std::string& text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && ++characters > kSessionTreeTextLimit) return text.substr(0, i);
  }
  return text;
}

}  // namespace

ResultCode saveTreeRecords(ArchiveWriter& out, const TreeWindow& tree) {
  // The path from the top to the item being written: each level's item. A loop, not recursion,
  // so that a deep tree cannot exhaust the stack.
  std::vector<TreeItem> path;
  TreeItem item = tree.firstChild(kTreeRoot);
  while (item) {
    if (path.size() >= std::numeric_limits<std::uint16_t>::max()) return kTreeItemUnreadable;
    int image = 0, selectedImage = 0;
    if (!tree.itemImages(item, image, selectedImage)) return kTreeItemUnreadable;
    out.u16(static_cast<std::uint16_t>(path.size() + 1));
    out.u32(static_cast<std::uint32_t>(tree.itemParam(item)));
    out.u8(static_cast<std::uint8_t>(image));
    out.u8(static_cast<std::uint8_t>(selectedImage));
    out.str(limitedText(tree.itemText(item)));
    if (const TreeItem child = tree.firstChild(item)) {
      path.push_back(item);
      item = child;
      continue;
    }
    TreeItem next = tree.nextSibling(item);
    while (!next && !path.empty()) {
      next = tree.nextSibling(path.back());
      path.pop_back();
    }
    item = next;
  }
  out.u32(0);
  return rc::Ok;
}

ResultCode loadTreeRecords(ArchiveReader& in, TreeWindow& tree, FolderMap& folders) {
  std::uint16_t depth = 0;
  if (!in.u16(depth)) return rc::ArchiveFormat;
  if (depth == 0) return in.u16(depth) ? rc::Ok : rc::ArchiveFormat;
  if (depth != 1) return kSessionTreeOrder;
  // parents[d - 1]: the item the records of depth d go under; lastMade[d - 1]: the item made last
  // at depth d (0: none yet).
  std::vector<TreeItem> parents{kTreeRoot};
  std::vector<TreeItem> lastMade{0};
  for (;;) {
    const std::size_t current = parents.size();
    if (depth == current + 1) {
      if (!lastMade.back()) return kSessionTreeOrder;
      parents.push_back(lastMade.back());
      lastMade.push_back(0);
    } else if (depth < current) {
      parents.resize(depth);
      lastMade.resize(depth);
    } else if (depth != current) {
      return kSessionTreeOrder;
    }
    std::uint32_t id = 0;
    std::uint8_t image = 0, selectedImage = 0;
    std::string text;
    in.u32(id);
    in.u8(image);
    in.u8(selectedImage);
    if (!in.str(text)) return rc::ArchiveFormat;
    if (Ref<FolderItem> folder = folders.find(id)) {
      const TreeItem item = tree.insertItem(parents.back(), kTreeLast, text, image, selectedImage,
                                            static_cast<std::int64_t>(id));
      if (!item) return kTreeItemFailed;
      folder->bind(item);
      lastMade.back() = item;
    }
    if (!in.u16(depth)) return rc::ArchiveFormat;
    if (depth == 0) break;
  }
  // The second half of the 32-bit end mark.
  if (!in.u16(depth)) return rc::ArchiveFormat;
  return depth == 0 ? rc::Ok : kSessionTreeOrder;
}

}  // namespace bravik
