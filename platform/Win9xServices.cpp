/*
 * Keeps the process's single installed Win9xServices pointer in an atomic, and opening and closing
 * go through it. Without one, every open gives 0 with error 2 and closing does nothing.
 */
#include "platform/Win9xServices.h"

#include <atomic>

namespace bravik::platform {

namespace {
std::atomic<Win9xServices*> installed{nullptr};
}  // namespace

Win9xServices* win9xServices() { return installed.load(); }

void setWin9xServicesForTests(Win9xServices* services) { installed.store(services); }

Win9xHandle openWin9xDevice(const std::string& path, ResultCode& error) {
  Win9xServices* services = win9xServices();
  if (!services) {
    error = kWinFileNotFound;
    return 0;
  }
  error = 0;
  return services->openDevice(path, error);
}

void closeWin9xHandle(Win9xHandle handle) {
  if (Win9xServices* services = win9xServices(); services && handle != 0) services->closeHandle(handle);
}

}  // namespace bravik::platform
