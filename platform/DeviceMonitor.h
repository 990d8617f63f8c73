#pragma once
// Notice of block devices that arrive, go away or change (a disk plugged in, a medium inserted,
// a loop device attached), from the kernel's device events through libudev. The owner waits for
// its file descriptor to become readable (in an event loop) and then calls `changed`, which
// reads what is pending without blocking.
#include <string>

struct udev;
struct udev_monitor;

namespace bravik::platform {

class DeviceMonitor {
 public:
  DeviceMonitor() = default;
  ~DeviceMonitor();
  DeviceMonitor(const DeviceMonitor&) = delete;
  DeviceMonitor& operator=(const DeviceMonitor&) = delete;

  // Starts listening. Events come from the udev daemon when it runs (then a new device's node
  // and file-system details are ready when the event arrives), else straight from the kernel.
  // False when no monitor can be made; the program then works without device notices.
  bool start();
  // The descriptor to wait on; -1 before a successful start.
  int fileDescriptor() const;
  // Reads every pending event; true when one of them added, removed or changed a block device.
  bool changed();

 private:
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
};

// The event source libudev is asked for: "udev" when the udev daemon's control socket exists
// under `runFolder`, else "kernel".
std::string deviceEventSource(const std::string& runFolder = "/run/udev");

}  // namespace bravik::platform
