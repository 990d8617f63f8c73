#include "ui/BalloonHint.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "app/BalloonRules.h"
#include "app/settings/SettingsStore.h"

namespace bravik::ui {
namespace {

constexpr std::uint32_t kHint = 61373;

class BalloonHintTest : public testing::Test {
 protected:
  BalloonHintTest() { owner_.show(); }

  bool popUpAndWait() {
    if (!balloon_.popUp(kHint, QPoint(300, 300))) return false;
    return QTest::qWaitFor([&] { return balloon_.isVisible(); }, 1000);
  }
  void clickClose() { QTest::mouseClick(balloon_.findChild<QPushButton*>("556"), Qt::LeftButton); }

  SettingsStore settings_;
  QWidget owner_;
  BalloonHint balloon_{settings_, &owner_};
};

TEST_F(BalloonHintTest, PopsUpOnceAndPointsAtTheTarget) {
  ASSERT_TRUE(popUpAndWait());
  const QRect frame = balloon_.frameGeometry();
  EXPECT_TRUE(frame.bottom() == 300 || frame.top() == 300);
  EXPECT_LE(frame.left(), 300);
  EXPECT_GE(frame.right(), 300);
  clickClose();
  EXPECT_FALSE(balloon_.isVisible());
  EXPECT_EQ(balloonState(settings_, kHint), BalloonState::Shown);
  EXPECT_FALSE(balloon_.popUp(kHint, QPoint(300, 300)));
}

TEST_F(BalloonHintTest, TickedCheckBoxSuppressesTheBalloon) {
  ASSERT_TRUE(popUpAndWait());
  balloon_.findChild<QCheckBox*>("557")->setChecked(true);
  clickClose();
  EXPECT_EQ(balloonState(settings_, kHint), BalloonState::Suppressed);
}

TEST_F(BalloonHintTest, HidingAPendingBalloonRecordsNothing) {
  ASSERT_TRUE(balloon_.popUp(kHint, QPoint(300, 300)));
  EXPECT_TRUE(balloon_.pending());
  balloon_.hideBalloon();
  QTest::qWait(3 * BalloonHint::kPopUpDelayMs);
  EXPECT_FALSE(balloon_.isVisible());
  EXPECT_EQ(balloonState(settings_, kHint), BalloonState::NeverShown);
}

}  // namespace
}  // namespace bravik::ui
