// The two settings stores against the registry file: every field read from and written to its
// section and value name, fields written at once, wrong types ignored.
#include <gtest/gtest.h>

#include <set>

#include "app/settings/GuiStateStore.h"
#include "app/settings/RegistryKey.h"
#include "app/settings/SettingsStore.h"
#include "platform/RegistryFile.h"
#include "tests/app/settings/RegistrySandbox.h"
#include "tests/app/settings/SettingsRows.h"

namespace bravik {
namespace {

// Each test gets a fresh sandbox and opens `registry` at the program root in SetUp; a failed open
// ends the test before any store is bound. The sandbox is declared first, so it is built before
// `registry` and destroyed after it.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(registry.openRoot(test::kBravikRoot), rc::Ok); }
  // Fresh stores bound to the registry, as start-up binds them.
  void bind(SettingsStore& s, GuiStateStore& g) {
    // Key names start with a backslash and sit below the parent's root, so the rows' "Settings\\…"
    // sections lie under this key.
    s.setKeyName("\\Settings");
    s.setParent(&registry);
    g.setKeyName("\\GUI");
    g.setParent(&registry);
  }
  // True when a value of that name exists under root\key, whatever its type; its data is thrown
  // away.
  bool stored(const std::string& key, const char* name) {
    platform::RegistryValue ignored;
    return succeeded(platform::registryStore().queryValue(
        std::string(test::kBravikRoot) + "\\" + key, name, ignored));
  }

  test::RegistrySandbox sandbox;
  RegistryKey registry;
};

TEST_F(SettingsStoreTest, EveryFieldIsReadFromItsSectionAndValueName) {
  // The file holds every row's non-default lines, so each check with true proves that the field
  // was read from its own section and value name.
  sandbox.writeText(test::settingsFileText());
  sandbox.reload();
  SettingsStore settings;
  GuiStateStore gui;
  bind(settings, gui);
  EXPECT_EQ(settings.loadAll(), rc::Ok);
  EXPECT_EQ(gui.loadAll(), rc::Ok);
  for (const test::SettingsRow& row : test::settingsRows()) {
    SCOPED_TRACE(row.label);
    row.check(settings, gui, true);
  }
}

// Each row is set, and both stores are saved. Every value the row's lines name must then appear in
// the written file with equal data, though extra written values are not checked. Finally, fresh
// stores must read all of them back.
TEST_F(SettingsStoreTest, EveryFieldIsWrittenWhereItIsReadAndSurvivesTheFile) {
  SettingsStore settings;
  GuiStateStore gui;
  bind(settings, gui);
  for (const test::SettingsRow& row : test::settingsRows()) row.set(settings, gui);
  ASSERT_EQ(settings.saveAll(), rc::Ok);
  ASSERT_EQ(gui.saveAll(), rc::Ok);

  platform::RegistryNode written;
  ASSERT_EQ(platform::parseRegistryText(sandbox.fileText(), written), 0u);
  for (const test::SettingsRow& row : test::settingsRows()) {
    SCOPED_TRACE(row.label);
    // The header turns the row's bare value lines into a section at root\key, so `expected` is
    // found at the same path as `written`.
    const std::string header = "[" + std::string(test::kBravikRoot) + "\\" + row.key + "]\n";
    platform::RegistryNode expected;
    ASSERT_EQ(platform::parseRegistryText(header + row.lines, expected), 0u);
    const std::string path = std::string(test::kBravikRoot) + "\\" + row.key;
    const platform::RegistryNode* want = expected.find(platform::splitKeyPath(path));
    const platform::RegistryNode* got = written.find(platform::splitKeyPath(path));
    ASSERT_NE(want, nullptr);
    ASSERT_NE(got, nullptr);
    // values() is keyed by a folded name, so the written node is searched by the name as spelt.
    for (const auto& [folded, value] : want->values()) {
      const platform::RegistryValue* saved = got->value(value.name);
      ASSERT_NE(saved, nullptr) << value.name;
      EXPECT_EQ(*saved, value.value) << value.name;
    }
  }

  sandbox.reload();
  SettingsStore settingsAgain;
  GuiStateStore guiAgain;
  // A new RegistryKey and new stores ensure that nothing held by the first pair can satisfy the
  // checks; bind() is not reused because it binds the fixture's key.
  RegistryKey registryAgain;
  ASSERT_EQ(registryAgain.openRoot(test::kBravikRoot), rc::Ok);
  settingsAgain.setKeyName("\\Settings");
  settingsAgain.setParent(&registryAgain);
  guiAgain.setKeyName("\\GUI");
  guiAgain.setParent(&registryAgain);
  EXPECT_EQ(settingsAgain.loadAll(), rc::Ok);
  EXPECT_EQ(guiAgain.loadAll(), rc::Ok);
  for (const test::SettingsRow& row : test::settingsRows()) {
    SCOPED_TRACE(row.label);
    row.check(settingsAgain, guiAgain, true);
  }
}

// With no file, both loads return kRegFileNotFound and every field keeps its default. Loading
// alone, without any saveAll, must still put each section header listed below into the file.
TEST_F(SettingsStoreTest, AnEmptyBranchLeavesEveryDefaultAndCreatesTheSectionKeys) {
  SettingsStore settings;
  GuiStateStore gui;
  bind(settings, gui);
  EXPECT_EQ(settings.loadAll(), kRegFileNotFound);
  EXPECT_EQ(gui.loadAll(), kRegFileNotFound);
  for (const test::SettingsRow& row : test::settingsRows()) {
    SCOPED_TRACE(row.label);
    row.check(settings, gui, false);
  }
  // This field has no row, so it is checked separately.
  EXPECT_FALSE(settings.officePreviewAllowed());
  const std::string file = sandbox.fileText();
  for (const char* section :
       {"Settings\\Options", "Settings\\Misc", "Settings\\Prompts", "Settings\\Partitions",
        "Settings\\AdvFilter", "GUI\\MainWnd", "GUI\\MainSplitterWidth", "GUI\\FLC",
        "GUI\\SectorsWnd", "GUI\\PreviewOutWnd"})
    EXPECT_NE(file.find("[" + std::string(test::kBravikRoot) + "\\" + section + "]\n"),
              std::string::npos)
        << section;
}

// dwScanFS is given as a string and strLastPartitionInfoPath as a dword. Both must be skipped,
// leaving their defaults, while nLastSelectedDisk, which lies between them, is still read as 3;
// the load as a whole then reports a failure.
TEST_F(SettingsStoreTest, AValueOfTheWrongTypeIsIgnoredAndTheWalkGoesOn) {
  sandbox.writeText(std::string("REGEDIT4\n\n[") + test::kBravikRoot +
                    "\\Settings\\Partitions]\n"
                    "\"dwScanFS\"=\"255\"\n"
                    "\"nLastSelectedDisk\"=dword:00000003\n"
                    "\"strLastPartitionInfoPath\"=dword:00000001\n");
  sandbox.reload();
  SettingsStore settings;
  GuiStateStore gui;
  bind(settings, gui);
  EXPECT_NE(settings.loadAll(), rc::Ok);
  // The string "255" is not converted, so the field keeps 0xFFFFFFF7u.
  EXPECT_EQ(settings.dwScanFS(), 0xFFFFFFF7u);
  EXPECT_EQ(settings.strLastPartitionInfoPath(), "");
  EXPECT_EQ(settings.nLastSelectedDisk(), 3);
}

// The set names the labels whose setters store at once. After each set, the row's value names must
// exist exactly when its label is in the set. After saveAll, every row's names must exist.
TEST_F(SettingsStoreTest, ChosenSettersWriteAtOnceAndTheRestWaitForSaveAll) {
  const std::set<std::string> atOnce = {"strRecoverOutputFolder",
                                        "bRecoverAlternativeStreams",
                                        "bRecoverAllFiles",
                                        "bRestoreFolderStructure",
                                        "bExtSearchFRecords",
                                        "bExtSearchRecBin",
                                        "bShowTips",
                                        "dwTipFilePos",
                                        "bShowRecoveryProbability",
                                        "bFullExtAnalyzing",
                                        "bPreviewUnknownAsText",
                                        "bShowMountPointPrompt",
                                        "bShowAskSaveRecoverySession",
                                        "nLastSelectedDisk",
                                        "dwScanFS",
                                        "bPreviewVisible",
                                        "bPreviewOutside"};
  SettingsStore settings;
  GuiStateStore gui;
  bind(settings, gui);
  // The value names each row's field is stored under.
  auto valueNames = [](const test::SettingsRow& row) {
    platform::RegistryNode parsed;
    platform::parseRegistryText("[K]\n" + row.lines, parsed);
    std::vector<std::string> names;
    for (const auto& [folded, value] : parsed.find({"K"})->values()) names.push_back(value.name);
    return names;
  };
  for (const test::SettingsRow& row : test::settingsRows()) {
    row.set(settings, gui);
    for (const std::string& name : valueNames(row))
      EXPECT_EQ(stored(row.key, name.c_str()), atOnce.count(row.label) == 1) << row.label;
  }
  // The return values go unchecked here; only the presence of each value afterwards is tested.
  settings.saveAll();
  gui.saveAll();
  for (const test::SettingsRow& row : test::settingsRows())
    for (const std::string& name : valueNames(row))
      EXPECT_TRUE(stored(row.key, name.c_str())) << row.label;
}

TEST_F(SettingsStoreTest, SavingAnEmptyTypeListDeletesItsValue) {
  SettingsStore settings;
  GuiStateStore gui;
  bind(settings, gui);
  settings.setCpdarrNotSelFileTypes({1, 2, 3});
  ASSERT_EQ(settings.saveAll(), rc::Ok);
  platform::RegistryValue value;
  const std::string options = std::string(test::kBravikRoot) + "\\Settings\\Options";
  ASSERT_EQ(platform::registryStore().queryValue(options, "NotSelFileTypes", value), rc::Ok);
  // Three entries give 12 bytes, four per entry.
  EXPECT_EQ(value.data.size(), 12u);
  // An empty list removes the value rather than storing zero bytes.
  settings.setCpdarrNotSelFileTypes({});
  ASSERT_EQ(settings.saveAll(), rc::Ok);
  EXPECT_FALSE(stored("Settings\\Options", "NotSelFileTypes"));
}

// Without a key name, loadAll and saveAll both return Ok but touch nothing. The false set before
// the load survives it, and no "Settings" text reaches the file.
TEST_F(SettingsStoreTest, WithoutAKeyNameNothingIsReadOrWritten) {
  SettingsStore settings;
  settings.setParent(&registry);
  // bShowTips normally writes at once, so the file check covers its setter too.
  settings.setBShowTips(false);
  EXPECT_EQ(settings.loadAll(), rc::Ok);
  EXPECT_EQ(settings.saveAll(), rc::Ok);
  EXPECT_FALSE(settings.bShowTips());
  EXPECT_EQ(sandbox.fileText().find("Settings"), std::string::npos);

  SettingsStore orphan;
  orphan.setKeyName("\\Settings");
  // A key name without a parent cannot load and reports KeyNotOpen.
  EXPECT_EQ(orphan.loadAll(), rc::KeyNotOpen);
}

}  // namespace
}  // namespace bravik
