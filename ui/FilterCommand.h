#pragma once
// The advanced filter of the main window (command 32815): while it is off the command shows the
// filter dialog and applies what was chosen on a worker of its own, under the wait dialog;
// while it is on the command switches it off. Applying it hides the folder tree items the filter
// takes out (see fs/TreeFilter.h) and the files it does not accept; switching it off shows
// everything again. The file list is refilled for the folder on show either way.
#include <functional>
#include <string>
#include <utility>

#include "fs/FileFilter.h"
#include "ui/ListingViews.h"

namespace bravik::ui {

class FilterCommand {
 public:
  FilterCommand(ListingViews views, std::function<void(const std::string&)> setStatusText)
      : context_(views), setStatusText_(std::move(setStatusText)) {}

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

  ListingViews context_;
  std::function<void(const std::string&)> setStatusText_;
  FileFilter filter_;
};

}  // namespace bravik::ui
