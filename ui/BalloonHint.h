#pragma once
// The main window's balloon hint: a small frameless window with an information icon, a
// word-wrapped text, a "Don't show this again" check box (557) and a close button (556), drawn as
// a callout whose stem points at a global point. A balloon is known by the number of its text;
// popUp shows it only when it has never been shown (app/BalloonRules.h), 100 ms later. Attached
// to a window, it also shows when the mouse rests there for half a second, unless it has been
// closed with the check box ticked; such a balloon hides again when the mouse moves more than 10
// pixels away outside it. However it goes away, its closing is recorded in the SettingsStore,
// with the check box's state.
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QLabel;

namespace bravik {
class SettingsStore;
}

namespace bravik::ui {

class BalloonHint : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPopUpDelayMs = 100;
  static constexpr int kStemHeight = 20;
  static constexpr int kHoverDelayMs = 500;
  static constexpr int kHoverSlack = 10;

  // `owner` keeps the balloon above it; the balloon is a window of its own.
  BalloonHint(SettingsStore& settings, QWidget* owner);

  // Shows balloon `textId` pointing at `globalPoint` after a short delay, unless it has been
  // shown before. Returns whether it will show. A balloon already showing is replaced.
  bool popUp(std::uint32_t textId, const QPoint& globalPoint);
  // Shows balloon `textId` when the mouse rests over `target` (one target at a time).
  void attach(QWidget* target, std::uint32_t textId);
  // Hides the balloon (recording it as closed when it was showing) or cancels a pending one.
  void hideBalloon();

  bool pending() const { return delay_.isActive(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showNow();
  void hoverTimeout();
  void watchTarget(QEvent* event);
  void watchAway(QEvent* event);
  QPainterPath outline() const;

  SettingsStore& settings_;
  std::uint32_t textId_ = 0;
  QPoint target_;
  bool stemAtTop_ = false;  // below the point when there is no room above it
  QLabel* text_;
  QCheckBox* suppress_;
  QTimer delay_;
  QPointer<QWidget> hoverTarget_;
  std::uint32_t hoverTextId_ = 0;
  QPoint hoverStart_;
  QPoint hoverLast_;
  QTimer hover_;
  bool shownByHover_ = false;
};

}  // namespace bravik::ui
