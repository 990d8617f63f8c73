/*
 * Checks the single splash window. showSplash hands back the one already shown, and a key press, a
 * click in another window or its own kShowMs timer closes it; the QPointer turning null shows the
 * window was destroyed.
 */
#include "ui/SplashScreen.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace bravik::ui {
namespace {

TEST(SplashScreen, ClosesOnAKeyPress) {
  QPointer<SplashScreen> splash = SplashScreen::showSplash();
  ASSERT_TRUE(splash);
  EXPECT_TRUE(splash->isVisible());
  // A second call while a splash is visible returns the same window instead of making another.
  EXPECT_EQ(SplashScreen::showSplash(), splash.data());  // only one at a time
  QSignalSpy closing(splash.data(), &SplashScreen::closing);
  QTest::keyClick(splash.data(), Qt::Key_Space);
  EXPECT_EQ(closing.count(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 1000));
  EXPECT_EQ(SplashScreen::current(), nullptr);
}

TEST(SplashScreen, ClosesOnAClickInAnotherWindow) {
  QPushButton other("main window");
  other.show();
  QPointer<SplashScreen> splash = SplashScreen::showSplash();
  QTest::mouseClick(&other, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 1000));
}

TEST(SplashScreen, ClosesByItselfAfterASecond) {
  QPointer<SplashScreen> splash = SplashScreen::showSplash();
  QTest::qWait(SplashScreen::kShowMs / 2);
  EXPECT_FALSE(splash.isNull());
  EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 5 * SplashScreen::kShowMs));
  // A new splash can be shown afterwards.
  QPointer<SplashScreen> again = SplashScreen::showSplash();
  ASSERT_TRUE(again);
  // The splash is closed here so that none outlives the test.
  again->close();
}

}  // namespace
}  // namespace bravik::ui
