/*
 * Checks the options dialog against a SettingsStore: each of six check boxes, found by object
 * name, must mirror its setting, inverted for two of them, and clicking the boxes changes the
 * store only when the dialog ends with OK.
 */
#include "ui/OptionsDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include "app/settings/SettingsStore.h"

namespace bravik::ui {
namespace {

// Returns null when no check box has that object name, which the first test asserts against.
QCheckBox* box(const OptionsDialog& dialog, const char* id) {
  return dialog.findChild<QCheckBox*>(QString::fromLatin1(id));
}

// The check box of each id with the setting it shows (inverted where the dialog inverts it).
struct Binding {
  const char* id;
  bool (*shown)(const SettingsStore&);
};
// Order matters: the second test indexes entries 0 to 5 against a six-element array.
const Binding kBindings[] = {
    {"1064", [](const SettingsStore& s) { return s.bShowMountPointPrompt(); }},
    {"1063", [](const SettingsStore& s) { return s.bShowRecoveryProbability(); }},
    {"1117", [](const SettingsStore& s) { return s.bShowAskSaveRecoverySession(); }},
    {"1119", [](const SettingsStore& s) { return !s.bFullExtAnalyzing(); }},
    {"1138", [](const SettingsStore& s) { return s.bPreviewUnknownAsText(); }},
    {"1139", [](const SettingsStore& s) { return !s.officePreviewAllowed(); }},
};

// With bFullExtAnalyzing false and officePreviewAllowed true, the inverted boxes 1119 and 1139
// must read checked and unchecked respectively.
TEST(OptionsDialog, ShowsTheSixSettings) {
  SettingsStore settings;
  settings.setBShowMountPointPrompt(true);
  settings.setBFullExtAnalyzing(false);
  settings.setOfficePreviewAllowed(true);
  OptionsDialog dialog(settings);
  EXPECT_FALSE(dialog.windowTitle().isEmpty());
  for (const Binding& b : kBindings) {
    ASSERT_NE(box(dialog, b.id), nullptr) << b.id;
    EXPECT_EQ(box(dialog, b.id)->isChecked(), b.shown(settings)) << b.id;
  }
}

// Each round uses a fresh store and dialog, so the OK round leaves nothing behind for the Cancel
// round.
TEST(OptionsDialog, OkStoresAllSixAndCancelNone) {
  for (const bool ok : {true, false}) {
    SettingsStore settings;
    bool before[6];
    OptionsDialog dialog(settings);
    dialog.show();
    for (int i = 0; i < 6; ++i) {
      // Records each shown value before its click; each click toggles exactly one box.
      before[i] = kBindings[i].shown(settings);
      QTest::mouseClick(box(dialog, kBindings[i].id), Qt::LeftButton);
    }
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                      Qt::LeftButton);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(kBindings[i].shown(settings), ok ? !before[i] : before[i]) << kBindings[i].id;
  }
}

}  // namespace
}  // namespace bravik::ui
