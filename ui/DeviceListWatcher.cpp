#include "ui/DeviceListWatcher.h"

#include <QSocketNotifier>

#include "partitions/DeviceList.h"

namespace bravik::ui {

namespace {

// Quiet time after the last device event before the list is enumerated again.
constexpr int kSettleMs = 400;

}  // namespace

DeviceListWatcher::DeviceListWatcher(DeviceList& devices, QObject* parent)
    : QObject(parent), devices_(devices) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &DeviceListWatcher::refreshNow);
  if (!monitor_.start()) return;
  notifier_ = new QSocketNotifier(monitor_.fileDescriptor(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &DeviceListWatcher::onReadable);
}

DeviceListWatcher::~DeviceListWatcher() {
  // The notifier goes before the monitor closes the descriptor it watches.
  delete notifier_;
}

void DeviceListWatcher::onReadable() {
  if (monitor_.changed()) settle_.start();
}

void DeviceListWatcher::refreshNow() {
  devices_.Refresh();
  emit refreshed();
}

}  // namespace bravik::ui
