/*
 * Tests the balloon hint over an owner widget whose child target fills it. Each test starts from
 * an empty settings store, so the hint's recorded state begins as never shown. A popped-up balloon
 * appears only after a delay, so tests wait for visibility instead of checking right away. Closing
 * with the button records the state that later pop-ups and hovers obey.
 */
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
  // The target covers the whole owner and tracks the mouse, so plain moves with no button held
  // reach it as hover events.
  BalloonHintTest() {
    owner_.resize(300, 300);
    target_->setGeometry(0, 0, 300, 300);
    target_->setMouseTracking(true);
    owner_.show();
  }

  // popUp reports false when it refuses the hint. Otherwise the balloon shows only after a delay,
  // hence the wait of up to one second.
  bool popUpAndWait() {
    if (!balloon_.popUp(kHint, QPoint(300, 300))) return false;
    return QTest::qWaitFor([&] { return balloon_.isVisible(); }, 1000);
  }
  void clickClose() { QTest::mouseClick(balloon_.findChild<QPushButton*>("556"), Qt::LeftButton); }

  // Rests the mouse on the target at `at`; true when the balloon then shows.
  bool hoverAt(const QPoint& at) {
    QTest::mouseMove(target_, at);
    // Three hover delays leave room for the timer. A false result means the hover never brought
    // the balloon up.
    return QTest::qWaitFor([&] { return balloon_.isVisible(); }, 3 * BalloonHint::kHoverDelayMs);
  }

  SettingsStore settings_;
  QWidget owner_;
  QWidget* target_ = new QWidget(&owner_);
  BalloonHint balloon_{settings_, &owner_};
};

TEST_F(BalloonHintTest, PopsUpOnceAndPointsAtTheTarget) {
  ASSERT_TRUE(popUpAndWait());
  const QRect frame = balloon_.frameGeometry();
  // One horizontal edge of the balloon lies on the pointed-at y of 300, whichever side of the
  // point it opens on.
  EXPECT_TRUE(frame.bottom() == 300 || frame.top() == 300);
  EXPECT_LE(frame.left(), 300);
  EXPECT_GE(frame.right(), 300);
  clickClose();
  EXPECT_FALSE(balloon_.isVisible());
  EXPECT_EQ(balloonState(settings_, kHint), BalloonState::Shown);
  // Once the state is Shown, an explicit pop-up of the same hint is refused.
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
  // Three pop-up delays pass, so a timer that survived the hide would have shown the balloon by
  // now.
  QTest::qWait(3 * BalloonHint::kPopUpDelayMs);
  EXPECT_FALSE(balloon_.isVisible());
  EXPECT_EQ(balloonState(settings_, kHint), BalloonState::NeverShown);
}

TEST_F(BalloonHintTest, HoverShowsItUntilTheMouseMovesAwayAndUntilSuppressed) {
  balloon_.attach(target_, kHint);
  ASSERT_TRUE(hoverAt(QPoint(150, 250)));
  // A move within the slack keeps it; a move away from the point, outside it, hides it.
  QTest::mouseMove(target_, QPoint(153, 252));
  EXPECT_TRUE(balloon_.isVisible());
  // This move is 40 pixels from the resting point, well outside the slack.
  QTest::mouseMove(target_, QPoint(150, 290));
  EXPECT_FALSE(balloon_.isVisible());
  EXPECT_EQ(balloonState(settings_, kHint), BalloonState::Shown);
  EXPECT_FALSE(balloon_.popUp(kHint, QPoint(300, 300)));

  // Shown balloons still show on hover, until closed with the check box ticked.
  ASSERT_TRUE(hoverAt(QPoint(100, 250)));
  balloon_.findChild<QCheckBox*>("557")->setChecked(true);
  clickClose();
  EXPECT_EQ(balloonState(settings_, kHint), BalloonState::Suppressed);
  // A suppressed hint stays hidden even after the full hover wait.
  EXPECT_FALSE(hoverAt(QPoint(120, 260)));
}

TEST_F(BalloonHintTest, AClickCancelsTheHover) {
  balloon_.attach(target_, kHint);
  QTest::mouseMove(target_, QPoint(150, 250));
  // The click lands before the hover delay ends, so the pending hover is dropped.
  QTest::mouseClick(target_, Qt::LeftButton, {}, QPoint(150, 250));
  QTest::qWait(2 * BalloonHint::kHoverDelayMs);
  EXPECT_FALSE(balloon_.isVisible());
}

}  // namespace
}  // namespace bravik::ui
