// Feeds arbitrary bytes to the session loader: the version, the volume's descriptor, the folder
// map, the tree records and an analyser's state (the raw-area analyser's, which needs no volume),
// into a model that held a tree before. Whatever loads must be written again without fault, and
// the tree must hold only items whose folders are in the map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/session/SessionArchive.h"
#include "app/session/SessionTree.h"
#include "base/HeadlessTreeWindow.h"
#include "fs/TreeLock.h"
#include "fs/raw/RawAnalyzer.h"

namespace {

using namespace bravik;

// Every item's folder is in the map and bound to it. A walk without recursion: the records may
// nest 65535 levels deep.
void checkTree(const TreeWindow& tree, FolderMap& folders) {
  std::vector<TreeItem> pending{tree.firstChild(kTreeRoot)};
  while (!pending.empty()) {
    const TreeItem item = pending.back();
    pending.pop_back();
    if (!item) continue;
    Ref<FolderItem> folder = folders.find(static_cast<std::uint32_t>(tree.itemParam(item)));
    if (!folder || !folder->isBoundTo(item)) std::abort();
    pending.push_back(tree.nextSibling(item));
    pending.push_back(tree.firstChild(item));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock{false};
  AnalysisContext context(folders, tree, lock);
  // What an earlier analysis left: the load replaces it.
  Ref<FolderItem> old = makeRef<FolderItem>(5);
  folders.insert(5, old);
  old->bind(tree.insertItem(kTreeRoot, kTreeLast, "old", 1, 1, 5));

  ArchiveReader in(data, size);
  Ref<SourceInfo> saved;
  if (failed(readSessionVolume(in, saved))) return 0;
  if (!saved) std::abort();
  RawAnalyzer analyser;
  const ResultCode restored = restoreSession(in, analyser, context);
  checkTree(tree, folders);
  if (failed(restored)) return 0;
  ArchiveWriter out;
  if (failed(writeSession(out, saved.get(), analyser, context))) std::abort();
  return 0;
}
