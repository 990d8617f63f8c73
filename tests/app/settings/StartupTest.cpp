// Start-up without a window: resource library, registry root, both stores, the default output
// folder, program directory and command line; and the exit step.
#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <string>

#include "services/ResourceLibrary.h"
#include "services/DebugLog.h"
#include "app/Startup.h"
#include "tests/app/settings/RegistrySandbox.h"
#include "tests/app/settings/SettingsRows.h"

namespace bravik {
namespace {

// SetUp loads the resource library and points HOME at a temporary directory, so the default output
// folder lands inside it. TearDown restores the saved HOME, or unsets it when none was saved.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(resources().load());
    // `savedHome_` stays empty when HOME is unset, which is how TearDown knows to unset it again.
    if (const char* previous = std::getenv("HOME")) savedHome_ = previous;
    setenv("HOME", home.path().c_str(), 1);
  }
  void TearDown() override {
    if (savedHome_.empty())
      unsetenv("HOME");
    else
      setenv("HOME", savedHome_.c_str(), 1);
  }
  // The query's status is ignored, so a missing value comes back default-constructed.
  platform::RegistryValue query(const std::string& key, const char* name) {
    platform::RegistryValue value;
    platform::registryStore().queryValue(std::string(test::kBravikRoot) + "\\" + key, name, value);
    return value;
  }

  test::RegistrySandbox sandbox;
  test::TempDir home;
  std::string savedHome_;
};

// On an empty branch, startUp gives every field its default and stores the output folder, HOME
// plus "/Bravik Recovered", without any shutDown. It also creates the GUI\FLC section and fills
// the program directory and help path from the binary's directory.
TEST_F(StartupTest, AnEmptyBranchGetsDefaultsAndTheOutputFolderIsWrittenAtOnce) {
  ApplicationContext app;
  const char* argv[] = {"bravik"};
  ASSERT_TRUE(startUp(app, 1, argv));

  const std::string folder = home.path().string() + "/Bravik Recovered";
  EXPECT_EQ(app.settings.strRecoverOutputFolder(), folder);
  for (const test::SettingsRow& row : test::settingsRows()) {
    // This row is skipped because its default depends on HOME.
    if (row.label == "strRecoverOutputFolder") continue;
    SCOPED_TRACE(row.label);
    row.check(app.settings, app.guiState, false);
  }
  sandbox.reload();
  const platform::RegistryValue stored = query("Settings\\Options", "strRecoverOutputFolder");
  // The stored data is the path's bytes followed by one NUL byte.
  EXPECT_EQ(std::string(stored.data.begin(), stored.data.end()), folder + '\0');
  EXPECT_NE(sandbox.fileText().find("\\Bravik\\GUI\\FLC]"), std::string::npos);

  EXPECT_EQ(app.programDirectory, test::binDir().string());
  EXPECT_EQ(app.helpFilePath, test::binDir().string() + "/Bravik.chm");
  EXPECT_FALSE(app.flags.debug);
  EXPECT_FALSE(app.flags.info);
}

// A stored file, output folder included, is read in full, and start-up leaves the stored folder in
// place of its default.
TEST_F(StartupTest, StoredSettingsAreLoadedAndAChosenOutputFolderIsKept) {
  sandbox.writeText(test::settingsFileText());
  sandbox.reload();
  ApplicationContext app;
  const char* argv[] = {"bravik"};
  ASSERT_TRUE(startUp(app, 1, argv));
  for (const test::SettingsRow& row : test::settingsRows()) {
    SCOPED_TRACE(row.label);
    row.check(app.settings, app.guiState, true);
  }
}

// Only whole words match, in any case: "--debug" and "information" do not count, and argv[0] is
// never read as a flag.
TEST_F(StartupTest, CommandLineWordsAreComparedIgnoringCase) {
  struct Case {
    std::vector<const char*> args;
    bool debug, info;
  };
  const std::vector<Case> cases = {
      {{"bravik"}, false, false},
      {{"bravik", "debug"}, true, false},
      {{"bravik", "DEBUG"}, true, false},
      {{"bravik", "Info"}, false, true},
      {{"bravik", "info", "Debug"}, true, true},
      {{"bravik", "--debug", "information", "x"}, false, false},
      {{"debug"}, false, false},  // the program name is not an argument
  };
  for (const Case& c : cases) {
    const CommandLineFlags flags = readCommandLine(static_cast<int>(c.args.size()), c.args.data());
    // The last argument is printed to tell the cases apart.
    EXPECT_EQ(flags.debug, c.debug) << c.args.back();
    EXPECT_EQ(flags.info, c.info) << c.args.back();
  }
  ApplicationContext app;
  const char* argv[] = {"bravik", "DEBUG", "Info"};
  ASSERT_TRUE(startUp(app, 3, argv));
  EXPECT_TRUE(app.flags.debug);
  EXPECT_TRUE(app.flags.info);
  // "debug" opened the program-wide log; close it and leave no file behind.
  programLog().open(false);
  programLog().setEnabled(false);
  std::remove(defaultDebugLogPath().c_str());
}

// shutDown writes both stores. false is stored as four zero bytes, and 321 = 0x141 is stored as
// 0x41, 0x01, 0, 0.
TEST_F(StartupTest, ShutDownSavesBothStores) {
  ApplicationContext app;
  const char* argv[] = {"bravik"};
  ASSERT_TRUE(startUp(app, 1, argv));
  app.settings.setBShowSplash(false);
  app.guiState.setDwSplitterWidth(321);
  shutDown(app);
  sandbox.reload();
  EXPECT_EQ(query("Settings\\Misc", "bShowSplash").data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(query("GUI\\MainSplitterWidth", "dwSplitterWidth").data,
            (std::vector<std::uint8_t>{0x41, 1, 0, 0}));
}

}  // namespace
}  // namespace bravik
