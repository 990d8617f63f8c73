#pragma once
// Reading a block device that this user may not open, without running the window as root: the
// UDisks2 service opens it read-only (Block.OpenDevice, mode "r") once polkit has asked for the
// user's consent, and hands back a file descriptor over D-Bus. Installed as the platform's
// device access request, it serves every open that the system denies; the core checks that what
// it receives is read-only and is the device asked for.
//
// A descriptor is kept per device for the program's run, so that the user is asked once per
// device and not at every open (the analysis, the estimates and each recovery open the volume
// anew). A refusal is remembered too, so that the walk over every device of the machine asks
// once and not once per device. Both are forgotten when UDisks2 reports block devices arriving
// or leaving. Where the system bus or UDisks2 is absent nothing is installed, and a denied open
// offers the restart through pkexec instead (ui/RootRestart).
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>

#include <map>
#include <mutex>
#include <string>

#include "base/ResultCode.h"

namespace bravik::ui {

class UDisksDeviceAccess : public QObject {
  Q_OBJECT

 public:
  // Over `bus`: the system bus in the program, a private bus in tests.
  explicit UDisksDeviceAccess(const QDBusConnection& bus, QObject* parent = nullptr);
  // Removes the access request when this one installed it, and closes the kept descriptors.
  ~UDisksDeviceAccess() override;

  // True when the bus is connected and UDisks2 runs on it or can be started by it.
  bool available() const;

  // Makes this the platform's device access request.
  void install();
  // True while some UDisksDeviceAccess is installed.
  static bool installed();

  // A read-only descriptor of the block device `path`, owned by the caller, or -1 with `error`:
  // 5 when the user or polkit refused, 2 when UDisks2 does not know the device, 31 for any
  // other failure of the service. Safe to call from any thread; requests are made one at a time.
  int open(const std::string& path, ResultCode& error);

  // Closes the kept descriptors and forgets a refusal.
  void forget();

 private slots:
  void interfacesAdded(const QDBusObjectPath& object);
  void interfacesRemoved(const QDBusObjectPath& object, const QStringList& interfaces);

 private:
  int ask(const std::string& path, ResultCode& error);

  QDBusConnection bus_;
  bool installed_ = false;
  std::mutex mutex_;
  std::map<std::string, int> kept_;
  bool refused_ = false;
};

}  // namespace bravik::ui
