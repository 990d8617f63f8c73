#include "ui/EventLoopWaiter.h"

#include <QCoreApplication>
#include <QTimer>

namespace bravik::ui {

void EventLoopWaiter::waitForInput(std::chrono::milliseconds limit) {
  // The timer ends the wait when no event comes within the limit.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(limit);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace bravik::ui
