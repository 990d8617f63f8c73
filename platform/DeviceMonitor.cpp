#include "platform/DeviceMonitor.h"

#include <libudev.h>
#include <unistd.h>

#include <cstring>

namespace bravik::platform {

namespace {

// Events read by one call: a burst of partition events of one disk is far below this; whatever
// is left stays pending and makes the descriptor readable again.
constexpr int kMaxEventsPerCall = 256;

bool isDeviceChange(const char* action) {
  if (!action) return false;
  return std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0 ||
         std::strcmp(action, "change") == 0;
}

}  // namespace

std::string deviceEventSource(const std::string& runFolder) {
  const std::string control = runFolder + "/control";
  return access(control.c_str(), F_OK) == 0 ? "udev" : "kernel";
}

DeviceMonitor::~DeviceMonitor() {
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
}

bool DeviceMonitor::start() {
  if (monitor_) return true;
  udev_ = udev_new();
  if (!udev_) return false;
  monitor_ = udev_monitor_new_from_netlink(udev_, deviceEventSource().c_str());
  if (monitor_ && udev_monitor_filter_add_match_subsystem_devtype(monitor_, "block", nullptr) >= 0 &&
      udev_monitor_enable_receiving(monitor_) >= 0)
    return true;
  if (monitor_) udev_monitor_unref(monitor_);
  monitor_ = nullptr;
  udev_unref(udev_);
  udev_ = nullptr;
  return false;
}

int DeviceMonitor::fileDescriptor() const { return monitor_ ? udev_monitor_get_fd(monitor_) : -1; }

bool DeviceMonitor::changed() {
  if (!monitor_) return false;
  bool any = false;
  // The monitor's socket does not block: a null device means nothing more is pending.
  for (int n = 0; n < kMaxEventsPerCall; ++n) {
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (!device) break;
    any = any || isDeviceChange(udev_device_get_action(device));
    udev_device_unref(device);
  }
  return any;
}

}  // namespace bravik::platform
