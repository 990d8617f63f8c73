#include "ui/UDisksDeviceAccess.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/DeviceAccessRequest.h"
#include "platform/DiskNamespace.h"
#include "tests/support/Fixtures.h"

namespace bravik::ui {
namespace {

const QString kService = "org.freedesktop.UDisks2";
const QString kBlockPath = "/org/freedesktop/UDisks2/block_devices/fake";

// The part of UDisks2's manager that resolves a device path to its object.
class FakeManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Manager")

 public:
  std::string known;

 public slots:
  QList<QDBusObjectPath> ResolveDevice(const QVariantMap& devicePath, const QVariantMap&) {
    if (devicePath.value("path").toString().toStdString() != known) return {};
    return {QDBusObjectPath(kBlockPath)};
  }
};

// A block device whose OpenDevice hands out a descriptor of a file opened with `flags`, or
// refuses as polkit's dismissed question does.
class FakeBlock : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Block")

 public:
  std::string file;
  std::atomic<int> flags{O_RDONLY};
  std::atomic<bool> refuse{false};
  std::atomic<int> requests{0};
  QString mode;

 public slots:
  QDBusUnixFileDescriptor OpenDevice(const QString& requested, const QVariantMap&) {
    ++requests;
    mode = requested;
    if (refuse) {
      sendErrorReply("org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", "dismissed");
      return {};
    }
    const int fd = ::open(file.c_str(), flags | O_CLOEXEC);
    QDBusUnixFileDescriptor handed(fd);  // keeps its own copy
    ::close(fd);
    return handed;
  }
};

// A private message bus with the fake UDisks2 on it, served from a thread of its own so that
// the blocking calls under test are answered.
class FakeUDisks : public testing::Test {
 protected:
  void SetUp() override {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    bus_.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    ASSERT_TRUE(bus_.waitForReadyRead(10000));
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    // Connection names are never reused: Qt may still hold a closed connection under an old one.
    static int run = 0;
    ++run;
    serviceName_ = QString("fake-udisks-%1").arg(run);
    clientName_ = QString("udisks-client-%1").arg(run);
    service_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, serviceName_));
    ASSERT_TRUE(service_->isConnected());
    test::writeFile(device_ / "disk", {'d', 'i', 's', 'k'});
    block_.file = (device_ / "disk").string();
    manager_.known = "/dev/fake";
    manager_.moveToThread(&thread_);
    block_.moveToThread(&thread_);
    thread_.start();
    ASSERT_TRUE(service_->registerObject("/org/freedesktop/UDisks2/Manager", &manager_,
                                         QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service_->registerObject(kBlockPath, &block_, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service_->registerService(kService));
  }
  void TearDown() override {
    if (service_) QDBusConnection::disconnectFromBus(serviceName_);
    QDBusConnection::disconnectFromBus(clientName_);
    thread_.quit();
    thread_.wait();
    bus_.kill();
    bus_.waitForFinished();
  }
  QDBusConnection client() { return QDBusConnection::connectToBus(address_, clientName_); }

  test::TempDir device_;
  QProcess bus_;
  QString address_;
  QString serviceName_;
  QString clientName_;
  std::unique_ptr<QDBusConnection> service_;
  QThread thread_;
  FakeManager manager_;
  FakeBlock block_;
};

std::string readAll(int fd) {
  char buffer[16] = {};
  const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// The device is asked for read-only, once: later opens get a copy of the kept descriptor.
TEST_F(FakeUDisks, OpensTheDeviceReadOnlyOnceAndKeepsIt) {
  UDisksDeviceAccess access(client());
  ASSERT_TRUE(access.available());
  for (int round = 0; round < 2; ++round) {
    ResultCode error = 99;
    const int fd = access.open("/dev/fake", error);
    ASSERT_GE(fd, 0) << round;
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(platform::isReadOnlyDescriptor(fd));
    EXPECT_EQ(readAll(fd), "disk");
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
  }
  EXPECT_EQ(block_.requests.load(), 1);
  EXPECT_EQ(block_.mode, "r");

  // A device UDisks2 does not know.
  ResultCode error = 0;
  EXPECT_EQ(access.open("/dev/other", error), -1);
  EXPECT_EQ(error, 2u);
}

// A refusal is the answer for every device until the devices change; installed as the
// platform's request, a writable descriptor from the service is refused by the core.
TEST_F(FakeUDisks, ARefusalStandsAndTheCoreRefusesAWritableDescriptor) {
  UDisksDeviceAccess access(client());
  block_.refuse = true;
  ResultCode error = 0;
  EXPECT_EQ(access.open("/dev/fake", error), -1);
  EXPECT_EQ(error, 5u);
  EXPECT_EQ(access.open("/dev/fake", error), -1);
  EXPECT_EQ(block_.requests.load(), 1);
  block_.refuse = false;

  // UDisks2 says a block device went: the refusal is forgotten, the next open asks again.
  // Another interface going leaves the refusal standing.
  auto removed = [this](const QString& interface) {
    QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/UDisks2",
                                                     "org.freedesktop.DBus.ObjectManager", "InterfacesRemoved");
    signal << QVariant::fromValue(QDBusObjectPath(kBlockPath)) << QStringList{interface};
    ASSERT_TRUE(service_->send(signal));
  };
  auto opens = [&access] {
    ResultCode ignored = 0;
    const int fd = access.open("/dev/fake", ignored);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
  };
  removed("org.freedesktop.UDisks2.Filesystem");
  QTest::qWait(200);
  EXPECT_FALSE(opens());
  EXPECT_EQ(block_.requests.load(), 1);
  removed("org.freedesktop.UDisks2.Block");
  EXPECT_TRUE(QTest::qWaitFor(opens, 5000));
  EXPECT_EQ(block_.requests.load(), 2);
  access.forget();

  access.install();
  EXPECT_TRUE(UDisksDeviceAccess::installed());
  block_.flags = O_RDWR;
  EXPECT_EQ(platform::requestDeviceAccess("/dev/fake", error), -1);
  EXPECT_EQ(error, 5u);
  EXPECT_EQ(block_.requests.load(), 3);
  access.forget();
  block_.flags = O_RDONLY;
  const int fd = platform::requestDeviceAccess("/dev/fake", error);
  EXPECT_GE(fd, 0);
  if (fd >= 0) ::close(fd);
}

TEST(UDisksDeviceAccessTest, WithoutASystemBusNothingIsInstalled) {
  UDisksDeviceAccess access(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "no-bus"));
  EXPECT_FALSE(access.available());
  EXPECT_FALSE(UDisksDeviceAccess::installed());
  QDBusConnection::disconnectFromBus("no-bus");
}

// The real service, where this machine runs it: a block device opened through it is read-only
// and readable. Needs the system bus with UDisks2 and a user polkit lets open devices without a
// question (root).
TEST(UDisksDeviceAccessTest, TheSystemsUDisks2OpensABlockDeviceReadOnly) {
  UDisksDeviceAccess access(QDBusConnection::systemBus());
  if (!QDBusConnection::systemBus().isConnected()) GTEST_SKIP() << "no system message bus";
  if (!access.available()) GTEST_SKIP() << "UDisks2 does not run on the system bus";
  if (::geteuid() != 0) GTEST_SKIP() << "polkit would ask a user who is not root";
  const std::vector<platform::DiskEntry> disks = platform::physicalDisks();
  const auto disk = std::find_if(disks.begin(), disks.end(),
                                 [](const platform::DiskEntry& entry) { return !entry.attachedImage; });
  if (disk == disks.end()) GTEST_SKIP() << "no disk";
  ResultCode error = 0;
  const int fd = access.open(disk->devicePath, error);
  ASSERT_GE(fd, 0) << disk->devicePath << " error " << error;
  EXPECT_TRUE(platform::isReadOnlyDescriptor(fd));
  char sector[512];
  EXPECT_EQ(::pread(fd, sector, sizeof sector, 0), 512);
  ::close(fd);
}

}  // namespace
}  // namespace bravik::ui

#include "UDisksDeviceAccessTest.moc"
