/*
 * Tests that the hint panel slides in only when it has links to offer, reaches a height worked out
 * from the link font and the frame width, slides out again when offered nothing, and answers link
 * clicks only once fully shown. Each test puts the panel below a stretch in a shown 400x300 pane,
 * so its height can change freely. Tests wait for the slidIn signal before they measure or click.
 */
#include "ui/HintPanel.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

namespace bravik::ui {
namespace {

class HintPanelTest : public testing::Test {
 protected:
  HintPanelTest() {
    auto* layout = new QVBoxLayout(&pane_);
    layout->addStretch(1);
    layout->addWidget(panel_);
    pane_.resize(400, 300);
    pane_.show();
  }

  // The spy is made before slideIn so an early slidIn is still counted.
  bool slideInFully() {
    QSignalSpy arrived(panel_, &HintPanel::slidIn);
    panel_->slideIn();
    return QTest::qWaitFor([&] { return arrived.count() == 1; }, 3000);
  }
  void clickLink(int index) {
    QTest::mouseClick(panel_, Qt::LeftButton, {}, panel_->linkRect(index).center());
  }

  QWidget pane_;
  // Owned by pane_ through the parent. Declared after pane_ so that pane_ exists when this
  // initializer runs.
  HintPanel* panel_ = new HintPanel(&pane_);
};

TEST_F(HintPanelTest, NeverSlidesInWithoutLinks) {
  panel_->setHints(false, false);
  panel_->slideIn();
  EXPECT_FALSE(panel_->sliding());
  EXPECT_EQ(panel_->fullHeight(), 0);
  // Three slide intervals: any step that ran would have raised the height above 0.
  QTest::qWait(3 * HintPanel::kSlideIntervalMs);
  EXPECT_EQ(panel_->height(), 0);
}

TEST_F(HintPanelTest, SlidesInToItsFullHeightAndOutAgain) {
  panel_->setHints(true, true);
  ASSERT_EQ(panel_->linkCount(), 2);
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setWeight(QFont::Normal);
  font.setUnderline(true);
  const int h = QFontMetrics(font).height();
  const int frame = panel_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, panel_);
  // Two link rows of the font height plus 6, one more font height and the frame width; e.g. h=16,
  // frame=1 gives 22*2+16+1=61.
  EXPECT_EQ(panel_->fullHeight(), (h + 6) * 2 + h + frame);

  QSignalSpy arrived(panel_, &HintPanel::slidIn);
  panel_->slideIn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel_->height() > 0; }, 1000));
  // Caught on the first nonzero height, so the panel is still mid-slide.
  EXPECT_LT(panel_->height(), panel_->fullHeight());  // it slides, it does not jump
  ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 1; }, 3000));
  EXPECT_TRUE(panel_->fullyShown());
  EXPECT_EQ(panel_->height(), panel_->fullHeight());
  EXPECT_FALSE(panel_->sliding());

  // An analysis that offers nothing sends the panel out.
  panel_->setHints(false, false);
  EXPECT_TRUE(panel_->sliding());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel_->sliding(); }, 3000));
  EXPECT_EQ(panel_->height(), 0);
  // Sliding out emits no second slidIn.
  EXPECT_EQ(arrived.count(), 1);
}

TEST_F(HintPanelTest, LinksAnswerOnlyWhenFullyShown) {
  QSignalSpy deep(panel_, &HintPanel::deepAnalysisRequested);
  QSignalSpy lost(panel_, &HintPanel::lostFilesRequested);
  panel_->setHints(true, true);
  // Not yet slid in, so the click must emit nothing.
  clickLink(0);
  EXPECT_EQ(deep.count(), 0);

  ASSERT_TRUE(slideInFully());
  const QPoint balloon = panel_->mapFromGlobal(panel_->balloonPoint());
  // Four fifths across and 10 px above the bottom; a 400-wide panel gives x=320.
  EXPECT_EQ(balloon, QPoint(panel_->width() * 4 / 5, panel_->height() - 10));
  // The rows must not overlap, or one click could hit both links.
  ASSERT_LT(panel_->linkRect(0).bottom(), panel_->linkRect(1).top());
  clickLink(0);
  clickLink(1);
  EXPECT_EQ(deep.count(), 1);
  EXPECT_EQ(lost.count(), 1);
}

TEST_F(HintPanelTest, OnlyTheOfferedLinksAreShown) {
  QSignalSpy deep(panel_, &HintPanel::deepAnalysisRequested);
  QSignalSpy lost(panel_, &HintPanel::lostFilesRequested);
  panel_->setHints(false, true);
  ASSERT_EQ(panel_->linkCount(), 1);
  ASSERT_TRUE(slideInFully());
  // Only lost files is offered, so it is link 0.
  clickLink(0);
  EXPECT_EQ(deep.count(), 0);
  EXPECT_EQ(lost.count(), 1);

  // A later analysis with more to offer grows the panel to its new full height.
  panel_->setHints(true, true);
  ASSERT_TRUE(slideInFully());
  EXPECT_EQ(panel_->linkCount(), 2);
  EXPECT_EQ(panel_->height(), panel_->fullHeight());
}

}  // namespace
}  // namespace bravik::ui
