/*
 * Bundles what an analyser needs without a real window (tree, folder map, lock, report, main
 * window sink, current item) and builds the context on them, so members must keep their
 * declaration order: the context is initialised from folders, tree and lock. The constructor adds
 * the report, sink and current item to the context, but no cancel flag. After an analysis,
 * entries() flattens the tree recursively and file() searches it, descending only into items whose
 * path starts the wanted folder's path.
 */
#pragma once
// An analysis run headless, and its tree as paths from the top-level items: folders end with
// "/", files are listed under their folder.
#include <map>
#include <memory>
#include <string>

#include "base/HeadlessMainWindowSink.h"
#include "base/HeadlessTreeWindow.h"
#include "services/OperationReport.h"
#include "fs/AnalysisContext.h"
#include "fs/TreeLock.h"

namespace bravik::test {

struct AnalysedTree {
  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock{false};
  OperationReport report;
  HeadlessMainWindowSink mainWindow;
  std::atomic<TreeItem> current{0};
  AnalysisContext context{folders, tree, lock};

  AnalysedTree() {
    context.report = &report;
    context.mainWindow = &mainWindow;
    context.currentItem = &current;
  }

  // Path -> deleted.
  std::map<std::string, bool> entries() {
    std::map<std::string, bool> out;
    collect(out, tree.firstChild(kTreeRoot), "");
    return out;
  }
  // The file named by `path`, or null.
  const FileItem* file(const std::string& path) {
    // Splits at the last slash: "./docs/a.txt" gives folder "./docs" and name "a.txt"; a path
    // without a slash names no file and yields null.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return nullptr;
    for (TreeItem item = tree.firstChild(kTreeRoot); item != 0; item = tree.nextSibling(item))
      if (const FileItem* f = findUnder(item, "", path.substr(0, slash), path.substr(slash + 1))) return f;
    return nullptr;
  }

 private:
  // Recursion follows the tree depth; items that map to no folder are skipped with their subtree,
  // and a repeated path keeps the later value because of out[].
  void collect(std::map<std::string, bool>& out, TreeItem first, const std::string& prefix) {
    for (TreeItem c = first; c != 0; c = tree.nextSibling(c)) {
      const std::string path = prefix + tree.itemText(c);
      Ref<FolderItem> folder = folders.find(static_cast<std::uint32_t>(tree.itemParam(c)));
      if (!folder) continue;
      // Folders carry a trailing "/" so a folder and a file of the same name get separate keys.
      out[path + "/"] = folder->deleted != 0;
      for (const FileItem& f : folder->files()) out[path + "/" + f.name] = f.deleted != 0;
      collect(out, tree.firstChild(c), path + "/");
    }
  }
  const FileItem* findUnder(TreeItem item, const std::string& prefix, const std::string& folderPath,
                            const std::string& name) {
    const std::string path = prefix + tree.itemText(item);
    if (path == folderPath) {
      Ref<FolderItem> folder = folders.find(static_cast<std::uint32_t>(tree.itemParam(item)));
      if (!folder) return nullptr;
      for (const FileItem& f : folder->files())
        if (f.name == name) return &f;  // files stay in place while the map lives
      return nullptr;
    }
    // Prunes the search: with folderPath "./ab" an item "./a" is left, because "./a/" is no prefix
    // of it, while "." leads on into its children.
    if (folderPath.rfind(path + "/", 0) != 0) return nullptr;
    for (TreeItem c = tree.firstChild(item); c != 0; c = tree.nextSibling(c))
      if (const FileItem* f = findUnder(c, path + "/", folderPath, name)) return f;
    return nullptr;
  }
};

}  // namespace bravik::test
