/*
 * Checks how the program restarts itself as root. rootRestartArguments builds an env command line
 * that carries only the session's display variables. reportOpenFailure shows exactly one message;
 * only for a denied open that a restart can help does it start pkexec with that command line and
 * call the given close callback. ScriptedPrompter stands in for message boxes, and a shell script
 * stands in for pkexec.
 */
#include "ui/RootRestart.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "tests/support/Fixtures.h"

namespace bravik::ui {
namespace {

// Answers every message box with one answer and records the texts it was shown.
class ScriptedPrompter : public Prompter {
 public:
  // Registering in the constructor and clearing in the destructor ties the global prompter to this
  // object's scope, so each loop pass starts with an empty record of shown texts.
  explicit ScriptedPrompter(PromptAnswer answer) : answer_(answer) { setPrompter(this); }
  ~ScriptedPrompter() override { setPrompter(nullptr); }
  PromptAnswer messageBox(const std::string& text, const std::string&, MessageIcon,
                          MessageButtons) override {
    shown.push_back(text);
    return answer_;
  }
  std::vector<std::string> shown;

 private:
  PromptAnswer answer_;
};

TEST(RootRestartTest, PassesTheDisplayToTheNewInstanceThroughEnv) {
  test::TempDir home;
  test::writeFile(home / ".Xauthority", {1});
  RestartSetting setting;
  setting.env = "/usr/bin/env";
  setting.program = "/opt/bravik/bravik";
  setting.environment.insert("DISPLAY", ":1");
  setting.environment.insert("HOME", QString::fromStdString(home.path().string()));
  setting.environment.insert("WAYLAND_DISPLAY", "wayland-0");
  setting.environment.insert("XDG_RUNTIME_DIR", "/run/user/1000");
  setting.environment.insert("PATH", "/usr/bin");
  const QString xauthority = QString::fromStdString((home / ".Xauthority").string());
  // DISPLAY comes first, then XAUTHORITY as HOME/.Xauthority, then the bare name wayland-0 joined
  // to XDG_RUNTIME_DIR. HOME, PATH and XDG_RUNTIME_DIR are not passed on, and "a b" stays one
  // argument.
  EXPECT_EQ(rootRestartArguments(setting, {"--debug", "a b"}),
            QStringList({"/usr/bin/env", "DISPLAY=:1", "XAUTHORITY=" + xauthority,
                         "WAYLAND_DISPLAY=/run/user/1000/wayland-0", "/opt/bravik/bravik",
                         "--debug", "a b"}));

  // What the session names itself wins; nothing is invented for what it lacks.
  RestartSetting bare;
  bare.env = "/usr/bin/env";
  bare.program = "/opt/bravik/bravik";
  bare.environment.insert("XAUTHORITY", "/tmp/xauth-1");
  bare.environment.insert("WAYLAND_DISPLAY", "/run/wl");
  // No DISPLAY is set, so none appears; the given XAUTHORITY and the absolute WAYLAND_DISPLAY pass
  // through unchanged.
  EXPECT_EQ(rootRestartArguments(bare, {}),
            QStringList({"/usr/bin/env", "XAUTHORITY=/tmp/xauth-1", "WAYLAND_DISPLAY=/run/wl",
                         "/opt/bravik/bravik"}));
}

// Only a denied open by a user who is not root, with pkexec at hand and no UDisks2, is offered a
// restart; a Yes starts pkexec with the program and closes the running instance.
TEST(RootRestartTest, OffersARestartOnlyWhereItCanHelp) {
  test::TempDir dir;
  const std::string record = (dir / "arguments").string();
  const std::string fakePkexec = (dir / "pkexec").string();
  // The script writes each argument it receives on its own line into the record file, so the
  // record shows what pkexec was asked to run.
  const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\n";
  test::writeFile(fakePkexec, std::vector<std::uint8_t>(script.begin(), script.end()));
  ASSERT_EQ(chmod(fakePkexec.c_str(), 0755), 0);

  struct Case {
    const char* name;
    ResultCode error;
    bool root;
    bool pkexec;
    bool udisks;
    PromptAnswer answer;
    std::uint32_t message;  // the text shown
    bool restarted;
  } cases[] = {
      {"denied, user says yes", rc::WinAccessDenied, false, true, false, PromptAnswer::Yes, 61375, true},
      {"denied, user says no", rc::WinAccessDenied, false, true, false, PromptAnswer::No, 61375, false},
      {"already root", rc::WinAccessDenied, true, true, false, PromptAnswer::Yes, 61214, false},
      {"no pkexec", rc::WinAccessDenied, false, false, false, PromptAnswer::Yes, 61214, false},
      // UDisks2 already asked the user, whose answer stands.
      {"denied through UDisks2", rc::WinAccessDenied, false, true, true, PromptAnswer::Yes, 61214, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A record left by an earlier case would otherwise satisfy the wait below.
    QFile::remove(QString::fromStdString(record));
    RestartSetting setting;
    setting.runningAsRoot = c.root;
    setting.udisks = c.udisks;
    setting.pkexec = c.pkexec ? QString::fromStdString(fakePkexec) : QString();
    setting.env = "/usr/bin/env";
    setting.program = "/opt/bravik/bravik";
    ScriptedPrompter prompter(c.answer);
    bool closed = false;
    EXPECT_EQ(reportOpenFailure(c.error, {"--info"}, [&] { closed = true; }, setting), c.restarted);
    EXPECT_EQ(closed, c.restarted);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0], resourceText(c.message));
    if (!c.restarted) continue;
    // The script runs as a separate process, so its record is polled for up to ten seconds instead
    // of being read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(QString::fromStdString(record)).size() > 0; }, 10000));
    QFile file(QString::fromStdString(record));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // This setting has no environment entries, so env is followed only by the program and its
    // arguments.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "/usr/bin/env\n/opt/bravik/bravik\n--info\n");
  }

  // Another failure is reported as it is, without an offer.
  ScriptedPrompter prompter(PromptAnswer::Yes);
  RestartSetting setting;
  setting.pkexec = QString::fromStdString(fakePkexec);
  setting.env = "/usr/bin/env";
  // The callback fails the test if it is reached, so a data error must not close the instance.
  EXPECT_FALSE(reportOpenFailure(rc::WinDataError, {}, [] { FAIL() << "closed"; }, setting));
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_NE(prompter.shown[0], resourceText(61375));
}

}  // namespace
}  // namespace bravik::ui
