/*
 * Switches the advanced filter on and off for the folder tree and the file list. run either
 * switches an active filter off or shows the dialog and passes its criteria to apply. apply stores
 * the new filter in filter_, builds the set of tree items to hide under the wait dialog, and hands
 * that set to the tree's mirror. switchOff clears the mirror's set and, when rebuilding, clears
 * the filter from the folders. Both end in refillList, which drops a shown folder that is now
 * hidden.
 */
#include "ui/FilterCommand.h"

#include <memory>
#include <unordered_set>

#include "fs/FolderMap.h"
#include "fs/TreeFilter.h"
#include "fs/TreeLock.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/CFilesListView.h"
#include "ui/CFilesTreeView.h"
#include "ui/FilterDialog.h"
#include "ui/MirroredTreeWindow.h"
#include "ui/WaitDialog.h"

namespace bravik::ui {

void FilterCommand::run() {
  if (filter_.isActive()) {
    switchOff(true);
    return;
  }
  FilterDialog dialog(*context_.settings, context_.window);
  if (dialog.exec() != QDialog::Accepted) return;
  apply(dialog.criteria());
}

void FilterCommand::apply(const FilterCriteria& criteria) {
  // The old filter is undone first, so the new one starts from an unfiltered tree.
  if (filter_.isActive()) switchOff(true);
  FileFilter chosen;
  chosen.setCriteria(criteria);
  // With no criterion the filter stays off, and any previously active filter has already been
  // removed.
  if (!chosen.hasCriteria()) return;
  chosen.setActive(true);
  // filter_ is set before the work starts, so applyFilterToTree receives the new active filter.
  filter_ = chosen;
  const std::string status = resourceText(TextId::ApplyingFilter);
  setStatusText_(status);
  MirroredTreeWindow& tree = context_.tree->mirror();
  auto hidden = std::make_shared<std::unordered_set<TreeItem>>();
  runWithWaitDialog(context_.window, QString::fromStdString(status), [&] {
    *hidden = applyFilterToTree(tree, *context_.folders, *context_.treeLock, filter_);
  });
  tree.setHiddenItems(hidden);
  setStatusText_({});
  refillList();
}

void FilterCommand::switchOff(bool rebuild) {
  if (!filter_.isActive()) return;
  filter_.setActive(false);
  // The hidden items are cleared even without a rebuild; only the folders' filter state and the
  // list are left as they are.
  context_.tree->mirror().setHiddenItems(nullptr);
  if (!rebuild) return;
  setStatusText_(resourceText(TextId::RemovingFilter));
  clearFilterFromFolders(*context_.folders, *context_.treeLock);
  setStatusText_({});
  refillList();
}

void FilterCommand::refillList() {
  CFilesTreeView& tree = *context_.tree;
  TreeItem shown = context_.list->shownFolder();
  const auto hidden = tree.mirror().hiddenItems();
  // A folder the filter took out is no longer shown: the list forgets it.
  if (shown != 0 && hidden && hidden->count(shown) != 0) {
    tree.mirrorSelect(0);
    shown = 0;
  }
  // The list is emptied first; when no folder is left on show, it stays empty.
  context_.list->clearList();
  if (shown != 0) context_.list->showFolder(shown, 0);
}

}  // namespace bravik::ui
