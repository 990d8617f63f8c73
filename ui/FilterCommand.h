#pragma once
// The advanced filter of the main window (command 32815): while it is off the command shows the
// filter dialog and applies what was chosen on a worker of its own, under the wait dialog;
// while it is on the command switches it off. Applying it hides the folder tree items the filter
// takes out (see fs/TreeFilter.h) and the files it does not accept; switching it off shows
// everything again. The file list is refilled for the folder on show either way.
#include <functional>
#include <string>

#include "fs/FileFilter.h"
#include "fs/FolderMap.h"
#include "fs/TreeLock.h"

class QWidget;

namespace bravik {
class SettingsStore;
}

namespace bravik::ui {

class CFilesListView;
class CFilesTreeView;

struct FilterCommandContext {
  QWidget* window = nullptr;
  SettingsStore* settings = nullptr;
  CFilesTreeView* tree = nullptr;
  CFilesListView* list = nullptr;
  FolderMap* folders = nullptr;
  TreeLock* treeLock = nullptr;
  std::function<void(const std::string&)> setStatusText;
};

class FilterCommand {
 public:
  explicit FilterCommand(FilterCommandContext context) : context_(std::move(context)) {}

  // The command: the dialog and the filter's application, or the switching off.
  void run();
  // Applies `criteria` as the dialog's OK does: nothing happens without a criterion.
  void apply(const FilterCriteria& criteria);
  // Switches the filter off; with `rebuild` every item and file shows again (an analysis that
  // starts empties the tree instead).
  void switchOff(bool rebuild);

  bool isActive() const { return filter_.isActive(); }
  const FileFilter& filter() const { return filter_; }

 private:
  void refillList();

  FilterCommandContext context_;
  FileFilter filter_;
};

}  // namespace bravik::ui
