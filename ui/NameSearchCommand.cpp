#include "ui/NameSearchCommand.h"

#include <QMetaObject>

#include <thread>

#include "base/Prompter.h"
#include "base/TextFormat.h"
#include "app/settings/SettingsStore.h"
#include "fs/FolderMap.h"
#include "fs/NameMatch.h"
#include "fs/TreeLock.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/AnimatedSearchDialog.h"
#include "ui/CFilesListView.h"
#include "ui/CFilesTreeView.h"
#include "ui/MirroredTreeWindow.h"
#include "ui/NameSearchDialog.h"

namespace bravik::ui {

void NameSearchCommand::search() {
  if (running_) return;
  NameSearchDialog dialog(*context_.settings, context_.window);
  if (dialog.exec() != QDialog::Accepted) return;
  searchFor(dialog.text(), dialog.deletedOnly());
}

void NameSearchCommand::searchFor(const std::string& text, bool deletedOnly) {
  if (running_ || text.empty()) return;
  // The dialog stores the whole-name and match-case choices; the search itself looks for the
  // text anywhere in a name, in any case, as find next does.
  query_ = {text, false, false, deletedOnly, false};
  run(context_.list->shownFolder());
}

void NameSearchCommand::findNext() {
  if (running_ || !hasText()) return;
  const TreeItem shown = context_.list->shownFolder();
  query_.continueAfterStart = shown != 0 && shown == lastHit_;
  run(shown);
}

void NameSearchCommand::run(TreeItem start) {
  running_ = true;
  cancel_ = false;
  CFilesListView& list = *context_.list;
  const TreeWindow& tree = context_.tree->mirror();
  // The folder on show is looked at here, before the worker starts: its own name (unless the
  // search goes on after it), then its files through the list, which goes on after its focused
  // row. The worker then passes over it.
  NameSearchHit hit;
  const bool fromShown = start != 0 && start == list.shownFolder();
  if (fromShown && !query_.continueAfterStart) {
    int image = 0, selectedImage = 0;
    tree.itemImages(start, image, selectedImage);
    const bool deleted = image == ImageDeletedLike2 || image == ImageDeletedFolder;
    hit.found = (!query_.deletedOnly || deleted) &&
                matchName(tree.itemText(start), query_.text, query_.wholeWord, query_.matchCase);
  }
  if (fromShown && !hit.found)
    hit.found = list.selectNextMatching(query_.text, query_.wholeWord, query_.matchCase, query_.deletedOnly);
  if (hit.found) hit.folder = start;
  bool finished = true;
  if (!hit.found) {
    const NameSearchScope scope{tree, *context_.folders, *context_.treeLock, list.shownFolder(),
                                [] { return false; }, nullptr};
    NameSearchQuery query = query_;
    query.continueAfterStart = query_.continueAfterStart || fromShown;
    AnimatedSearchDialog dialog(context_.window);
    std::thread worker([&] {
      hit = searchByName(scope, query, start, cancel_);
      if (!cancel_.load()) QMetaObject::invokeMethod(&dialog, "finishSearch", Qt::QueuedConnection);
    });
    dialog.exec();
    // A search still running after the dialog was closed by hand stops at its next item.
    cancel_ = true;
    worker.join();
    finished = dialog.finishedBySearch();
  }
  running_ = false;
  if (!finished) return;
  if (!hit.found) {
    prompter().messageBox(formatText(resourceText(TextId::NothingMatching), {query_.text}),
                          resourceText(TextId::ProgramName), MessageIcon::Information,
                          MessageButtons::Ok);
    return;
  }
  lastHit_ = hit.folder;
  if (hit.fileToSelect)
    list.setPendingSelection(query_.text, query_.wholeWord, query_.matchCase, query_.deletedOnly);
  if (hit.folder != list.shownFolder()) context_.tree->selectItem(hit.folder);
}

}  // namespace bravik::ui
