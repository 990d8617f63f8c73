/*
 * Checks the tips dialog against a tip file written into a temporary folder. The dialog shows one
 * tip at a time, skips comment and indented lines, and wraps to the first tip. It stores its file
 * position in the settings once it is gone, and the check box when accepted.
 */
#include "ui/TipsDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "services/ResourceLibrary.h"
#include "app/settings/SettingsStore.h"
#include "tests/support/Fixtures.h"

namespace bravik::ui {
namespace {

class TipsDialogTest : public testing::Test {
 protected:
  void writeTips(const std::string& text) {
    test::writeFile(dir_ / kTipFileName, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  static std::string tipShown(const TipsDialog& dialog) {
    return dialog.findChild<QLabel*>("1013")->text().toStdString();
  }

  test::TempDir dir_;
  SettingsStore settings_;
};

TEST_F(TipsDialogTest, StepsThroughTheTipsAndRemembersWhereItStopped) {
  writeTips("; tips\nFirst.\nSecond.\nThird.\n");
  {
    TipsDialog dialog(settings_, dir_.path().string());
    EXPECT_EQ(tipShown(dialog), "First.");
    QTest::mouseClick(dialog.findChild<QPushButton*>("1010"), Qt::LeftButton);
    EXPECT_EQ(tipShown(dialog), "Second.");
  }
  // 22 is the length of "; tips\nFirst.\nSecond.\n" (7 + 7 + 8 bytes), which is the offset of the
  // tip the next dialog shows; it is stored once the first dialog leaves its scope.
  EXPECT_EQ(settings_.dwTipFilePos(), 22u);
  TipsDialog again(settings_, dir_.path().string());
  EXPECT_EQ(tipShown(again), "Third.");
  again.nextTip();
  // Past the last tip the dialog wraps to the first one, skipping the comment line again.
  EXPECT_EQ(tipShown(again), "First.");
}

TEST_F(TipsDialogTest, WithoutTipsTheDialogSaysSo) {
  const std::string noTips = resourceText(61209);
  TipsDialog missing(settings_, dir_.path().string());
  EXPECT_EQ(tipShown(missing), noTips);

  writeTips("; nothing but comments\n\n  indented\n");
  settings_.setDwTipFilePos(23);  // the start of the second line
  TipsDialog commentsOnly(settings_, dir_.path().string());
  EXPECT_EQ(tipShown(commentsOnly), noTips);
}

TEST_F(TipsDialogTest, OkStoresTheCheckBox) {
  writeTips("Tip.\n");
  TipsDialog dialog(settings_, dir_.path().string());
  auto* box = dialog.findChild<QCheckBox*>("1011");
  EXPECT_TRUE(box->isChecked());
  box->setChecked(false);
  dialog.accept();
  EXPECT_FALSE(settings_.bShowTips());
}

}  // namespace
}  // namespace bravik::ui
