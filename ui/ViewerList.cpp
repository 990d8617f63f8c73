/*
 * Keeps a single, function-static list of viewers as QPointers, so a viewer deleted elsewhere
 * turns null; RemoveViewer and count prune such entries.
 */
#include "ui/ViewerList.h"

#include "ui/CSectorsViewFrame.h"

namespace bravik::ui {

ViewerList& ViewerList::instance() {
  static ViewerList list;
  return list;
}

CSectorsViewFrame* ViewerList::OpenViewer(ApplicationContext* app) {
  auto* viewer = new CSectorsViewFrame(app);
  const std::lock_guard<std::mutex> hold(lock_);
  viewers_.emplace_back(viewer);
  return viewer;
}

void ViewerList::RemoveViewer(CSectorsViewFrame* viewer) {
  const std::lock_guard<std::mutex> hold(lock_);
  std::erase_if(viewers_, [viewer](const QPointer<CSectorsViewFrame>& listed) { return listed.isNull() || listed == viewer; });
}

void ViewerList::CloseAllViewers() {
  std::vector<QPointer<CSectorsViewFrame>> closing;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    // The list is taken out under the lock and the viewers are deleted after it is released, so
    // the mutex is not held while viewers are destroyed.
    closing.swap(viewers_);
  }
  // Entries already destroyed give null, and deleting null does nothing.
  for (const QPointer<CSectorsViewFrame>& viewer : closing) delete viewer.data();
}

std::size_t ViewerList::count() {
  const std::lock_guard<std::mutex> hold(lock_);
  std::erase_if(viewers_, [](const QPointer<CSectorsViewFrame>& listed) { return listed.isNull(); });
  return viewers_.size();
}

}  // namespace bravik::ui
