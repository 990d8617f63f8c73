#pragma once
// The process-wide list of open sector viewer windows, guarded by its own lock: a viewer joins it
// when it is opened and leaves it when it closes; the program's end closes every listed viewer.
#include <QPointer>

#include <mutex>
#include <vector>

namespace bravik {
struct ApplicationContext;
}

namespace bravik::ui {

class CSectorsViewFrame;

class ViewerList {
 public:
  static ViewerList& instance();

  // A new viewer window (not yet shown), listed; its settings and placement come from `app`
  // (may be null).
  CSectorsViewFrame* OpenViewer(ApplicationContext* app);
  void RemoveViewer(CSectorsViewFrame* viewer);
  // Destroys every listed viewer that still exists, then empties the list.
  void CloseAllViewers();
  std::size_t count();

 private:
  std::mutex lock_;
  std::vector<QPointer<CSectorsViewFrame>> viewers_;
};

}  // namespace bravik::ui
