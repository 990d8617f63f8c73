/*
 * Wraps an HFS image for the tests: the constructor loads the texts, asks the analyser factory for
 * an analyser and points the context at this object's own report, cancel flag, current item and
 * window sink. After analyse() has filled the headless tree and folder map, listing() walks the
 * tree and pairs each item with its FolderItem through the item's param. rootListing() narrows
 * that listing to the volume's root folder, and content() reads a listed file back through the
 * analyser's stream.
 */
#include "tests/fs/hfs/HfsTestSupport.h"

#include <vector>

#include "fs/AnalyzerFactory.h"

namespace bravik::test {

HfsVolume::HfsVolume(const std::filesystem::path& image)
    : info_(makeRef<ImageInfo>(image.string(), image.string())) {
  loadTexts();
  std::unique_ptr<FsAnalyzer> made = createAnalyser(*info_, true, &report);
  // A made analyser of another kind is destroyed when `made` goes out of scope, so analyser_ stays
  // null; the static_cast rests on the kind check before it.
  if (made && made->kind() == FsHfs) analyser_.reset(static_cast<HfsAnalyzer*>(made.release()));
  context.cancel = &cancel;
  context.currentItem = &current;
  context.report = &report;
  context.mainWindow = &mainWindow;
}

std::map<std::string, ListedEntry> HfsVolume::listing() const {
  std::map<std::string, ListedEntry> out;
  struct Pending {
    TreeItem item;
    std::string path;
  };
  // Used as a stack, so items are visited in no fixed order; the result is a map, so that order
  // does not matter, and emplace keeps the first entry seen for a repeated path.
  std::vector<Pending> pending;
  for (TreeItem i = tree.firstChild(kTreeRoot); i != 0; i = tree.nextSibling(i))
    pending.push_back({i, tree.itemText(i)});
  while (!pending.empty()) {
    const Pending at = pending.back();
    pending.pop_back();
    Ref<FolderItem> folder = folders.find(static_cast<std::uint32_t>(tree.itemParam(at.item)));
    // An item whose param matches no folder is dropped together with its whole subtree, because
    // its children are only pushed further down.
    if (!folder) continue;
    out.emplace(at.path, ListedEntry{at.path, true, folder->deleted != 0, 0, folder->location});
    for (const FileItem& f : folder->files()) {
      const std::string path = at.path + "/" + f.name;
      out.emplace(path, ListedEntry{path, false, f.deleted != 0, f.size, f.location});
    }
    for (TreeItem c = tree.firstChild(at.item); c != 0; c = tree.nextSibling(c))
      pending.push_back({c, at.path + "/" + tree.itemText(c)});
  }
  return out;
}

std::map<std::string, ListedEntry> HfsVolume::rootListing() const {
  std::map<std::string, ListedEntry> out;
  const TreeItem dot = tree.firstChild(kTreeRoot);
  // The root folder is the first child of the first top-level item; with "." and "NAME" the prefix
  // becomes "./NAME/".
  const TreeItem root = dot ? tree.firstChild(dot) : 0;
  if (root == 0) return out;
  const std::string prefix = "./" + tree.itemText(root) + "/";
  for (auto& [path, entry] : listing())
    if (path.rfind(prefix, 0) == 0) out.emplace(path.substr(prefix.size()), entry);
  return out;
}

std::string HfsVolume::content(const ListedEntry& entry) const {
  std::unique_ptr<FileReader> reader = analyser_->openStream(entry.location, entry.size, {}, nullptr);
  if (!reader) return "<no reader>";
  std::string bytes(static_cast<std::size_t>(entry.size), '\0');
  const std::uint32_t got = reader->read(0, static_cast<std::uint32_t>(entry.size), bytes.data());
  // A short read shortens the string to the bytes actually returned, so a test sees missing data
  // as a shorter content.
  bytes.resize(got);
  return bytes;
}

}  // namespace bravik::test
