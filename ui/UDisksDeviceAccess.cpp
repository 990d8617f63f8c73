/*
 * Opens block devices read-only through UDisks2 over D-Bus. open holds the mutex for the whole
 * request. It first looks for a kept descriptor for the path and returns a duplicate of it.
 * Otherwise, unless a refusal is remembered, ask resolves the path to a UDisks2 object and calls
 * OpenDevice on it; open then keeps the descriptor it gets back and returns a duplicate to the
 * caller. Two signals from UDisks2's ObjectManager reset this state: a removed block device clears
 * the kept descriptors and the refusal, and any added object clears only the refusal. install
 * makes open the platform's device access request, and a process-wide flag records that.
 */
#include "ui/UDisksDeviceAccess.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "platform/DeviceAccessRequest.h"

namespace bravik::ui {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString kManager = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");

// The user may take a while to answer polkit's question.
constexpr int kConsentTimeoutMs = 5 * 60 * 1000;

constexpr ResultCode kAccessDenied = 5;
constexpr ResultCode kNoSuchDevice = 2;
constexpr ResultCode kDeviceFailure = 31;

// Shared by all instances; installed() reads it, and install and the installing instance's
// destructor write it.
std::atomic<bool> someInstalled{false};

// The duplicate is the lowest free descriptor, set to close on exec, and can be closed
// independently of the original; it is -1 on failure.
int duplicate(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

bool isRefusal(const QString& errorName) {
  // NotAuthorized, NotAuthorizedCanObtain and NotAuthorizedDismissed.
  return errorName.startsWith(QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorized"));
}

}  // namespace

UDisksDeviceAccess::UDisksDeviceAccess(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
  // The slots' parameter types are looked up by name: until something in the process has used
  // QDBusObjectPath, its name is unknown and both connections would fail.
  qRegisterMetaType<QDBusObjectPath>();
  bus_.connect(kService, kRoot, kObjectManager, QStringLiteral("InterfacesAdded"), this,
               SLOT(interfacesAdded(QDBusObjectPath)));
  bus_.connect(kService, kRoot, kObjectManager, QStringLiteral("InterfacesRemoved"), this,
               SLOT(interfacesRemoved(QDBusObjectPath, QStringList)));
}

UDisksDeviceAccess::~UDisksDeviceAccess() {
  if (installed_) {
    platform::setDeviceAccessRequest({});
    someInstalled = false;
  }
  // forget closes every kept descriptor.
  forget();
}

bool UDisksDeviceAccess::available() const {
  if (!bus_.isConnected() || !bus_.interface()) return false;
  // A service already registered is enough; otherwise the bus is asked whether it can start
  // UDisks2.
  if (bus_.interface()->isServiceRegistered(kService)) return true;
  const QDBusMessage reply = bus_.call(QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
  // An error reply or an empty argument list counts as unavailable.
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().toStringList().contains(kService);
}

void UDisksDeviceAccess::install() {
  platform::setDeviceAccessRequest(
      [this](const std::string& path, ResultCode& error) { return open(path, error); });
  installed_ = true;
  someInstalled = true;
}

bool UDisksDeviceAccess::installed() { return someInstalled; }

int UDisksDeviceAccess::open(const std::string& path, ResultCode& error) {
  // Reset so that a successful open leaves 0.
  error = 0;
  // The lock is held across the blocking D-Bus calls, so concurrent opens wait and the user is
  // asked one question at a time.
  const std::lock_guard<std::mutex> lock(mutex_);
  // When duplicating a kept descriptor fails, the service is asked again as if nothing were kept.
  if (const auto kept = kept_.find(path); kept != kept_.end()) {
    const int fd = duplicate(kept->second);
    if (fd >= 0) return fd;
  }
  if (refused_) {
    error = kAccessDenied;
    return -1;
  }
  const int own = ask(path, error);
  if (own < 0) return -1;
  // The caller always gets a duplicate, so the kept descriptor stays open after the caller closes
  // its own.
  const int fd = duplicate(own);
  if (fd < 0) {
    ::close(own);
    error = kDeviceFailure;
    return -1;
  }
  // A descriptor already kept for this path is closed before it is replaced.
  if (const auto old = kept_.find(path); old != kept_.end()) ::close(old->second);
  kept_[path] = own;
  return fd;
}

int UDisksDeviceAccess::ask(const std::string& path, ResultCode& error) {
  QDBusMessage resolve =
      QDBusMessage::createMethodCall(kService, kManagerPath, kManager, QStringLiteral("ResolveDevice"));
  // ResolveDevice takes a device spec holding "path" and an empty options map.
  resolve << QVariantMap{{QStringLiteral("path"), QString::fromStdString(path)}} << QVariantMap();
  const QDBusMessage objects = bus_.call(resolve);
  const QList<QDBusObjectPath> found =
      objects.type() == QDBusMessage::ReplyMessage && !objects.arguments().isEmpty()
          ? qdbus_cast<QList<QDBusObjectPath>>(objects.arguments().first())
          : QList<QDBusObjectPath>();
  if (found.isEmpty()) {
    // A valid reply with no objects means the device is unknown; an error reply counts as a
    // failure of the service.
    error = objects.type() == QDBusMessage::ReplyMessage ? kNoSuchDevice : kDeviceFailure;
    return -1;
  }
  QDBusMessage request =
      QDBusMessage::createMethodCall(kService, found.first().path(), kBlock, QStringLiteral("OpenDevice"));
  request << QStringLiteral("r") << QVariantMap();
  // This call blocks for up to five minutes while polkit waits for the user.
  const QDBusMessage reply = bus_.call(request, QDBus::Block, kConsentTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    // Only NotAuthorized errors set refused_; any other error leaves later requests free to ask
    // again.
    if (isRefusal(reply.errorName())) {
      refused_ = true;
      error = kAccessDenied;
    } else {
      error = kDeviceFailure;
    }
    return -1;
  }
  const QDBusUnixFileDescriptor handed =
      reply.arguments().isEmpty() ? QDBusUnixFileDescriptor()
                                  : qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
  // The fd is duplicated because the QDBusUnixFileDescriptor closes its own copy when it is
  // destroyed.
  const int fd = handed.isValid() ? duplicate(handed.fileDescriptor()) : -1;
  if (fd < 0) error = kDeviceFailure;
  return fd;
}

void UDisksDeviceAccess::forget() {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [path, fd] : kept_) ::close(fd);
  kept_.clear();
  refused_ = false;
}

void UDisksDeviceAccess::interfacesAdded(const QDBusObjectPath&) {
  const std::lock_guard<std::mutex> lock(mutex_);
  refused_ = false;  // a device that arrives may be one the user wants to read
}

void UDisksDeviceAccess::interfacesRemoved(const QDBusObjectPath&, const QStringList& interfaces) {
  // Only a removal that includes the Block interface clears the kept descriptors.
  if (interfaces.contains(kBlock)) forget();
}

}  // namespace bravik::ui
