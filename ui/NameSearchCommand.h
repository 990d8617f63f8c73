#pragma once
// The search by name (command 32787) and find next (32788) of the main window. The search runs
// on a worker of its own (see fs/NameSearch.h) under the animated search dialog; closing that
// dialog cancels it. A hit selects the folder in the tree and the file in the list; no hit is
// told with the search text. The search keeps its text and where it last hit, so that find
// next goes on from there, or starts again at the folder on show when another one was chosen.
#include <atomic>
#include <string>

#include "base/TreeWindow.h"
#include "fs/FolderMap.h"
#include "fs/NameSearch.h"
#include "fs/TreeLock.h"

class QWidget;

namespace bravik {
class SettingsStore;
}

namespace bravik::ui {

class CFilesListView;
class CFilesTreeView;

struct NameSearchContext {
  QWidget* window = nullptr;
  SettingsStore* settings = nullptr;
  CFilesTreeView* tree = nullptr;
  CFilesListView* list = nullptr;
  FolderMap* folders = nullptr;
  TreeLock* treeLock = nullptr;
};

class NameSearchCommand {
 public:
  explicit NameSearchCommand(NameSearchContext context) : context_(context) {}

  // The search command: the dialog, then the search from the folder on show.
  void search();
  // Searches for `text` as the dialog's OK does.
  void searchFor(const std::string& text, bool deletedOnly);
  void findNext();

  bool hasText() const { return !query_.text.empty(); }
  bool running() const { return running_; }
  // The views were emptied: the next search starts afresh.
  void forgetStart() { lastHit_ = 0; }

 private:
  void run(TreeItem start);

  NameSearchContext context_;
  NameSearchQuery query_;
  TreeItem lastHit_ = 0;
  bool running_ = false;
  std::atomic<bool> cancel_{false};
};

}  // namespace bravik::ui
