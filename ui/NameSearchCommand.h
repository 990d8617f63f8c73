#pragma once
// The search by name (command 32787) and find next (32788) of the main window. The search runs
// on a worker of its own (see fs/NameSearch.h) under the animated search dialog; closing that
// dialog cancels it. A hit selects the folder in the tree and the file in the list; no hit is
// told with the search text. The search keeps its text and where it last hit, so that find
// next goes on from there, or starts again at the folder on show when another one was chosen.
#include <atomic>
#include <string>

#include "base/TreeWindow.h"
#include "fs/NameSearch.h"
#include "ui/ListingViews.h"

namespace bravik::ui {

class NameSearchCommand {
 public:
  explicit NameSearchCommand(ListingViews views) : context_(views) {}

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

  ListingViews context_;
  NameSearchQuery query_;
  TreeItem lastHit_ = 0;
  bool running_ = false;
  std::atomic<bool> cancel_{false};
};

}  // namespace bravik::ui
