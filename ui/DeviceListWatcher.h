#pragma once
// Keeps a device list current while the program runs: when block devices arrive, go away or
// change, the list is refreshed once the burst of events has settled (a disk and its partitions
// report one by one), and `refreshed` tells the views to refill their trees. One watcher serves
// one device list; its owner (the main window) hands it to the dialogs that show the list.
#include <QObject>
#include <QTimer>

#include "platform/DeviceMonitor.h"

class QSocketNotifier;

namespace bravik {
class DeviceList;
}

namespace bravik::ui {

class DeviceListWatcher : public QObject {
  Q_OBJECT

 public:
  explicit DeviceListWatcher(DeviceList& devices, QObject* parent = nullptr);
  ~DeviceListWatcher() override;

  // False when the system gives no device notices; the list then changes only when the user
  // asks for a refresh.
  bool isWatching() const { return notifier_ != nullptr; }

 signals:
  // The device list was refreshed after a device change.
  void refreshed();

 private:
  void onReadable();
  void refreshNow();

  DeviceList& devices_;
  platform::DeviceMonitor monitor_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer settle_;
};

}  // namespace bravik::ui
