#pragma once
// The main window's balloon hint: a small frameless window with an information icon, a
// word-wrapped text, a "Don't show this again" check box (557) and a close button (556), drawn as
// a callout whose stem points at a global point. A balloon is known by the number of its text;
// popUp shows it only when it has never been shown (app/BalloonRules.h), 100 ms later. However
// it goes away, its closing is recorded in the SettingsStore, with the check box's state.
#include <QPoint>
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

  // `owner` keeps the balloon above it; the balloon is a window of its own.
  BalloonHint(SettingsStore& settings, QWidget* owner);

  // Shows balloon `textId` pointing at `globalPoint` after a short delay, unless it has been
  // shown before. Returns whether it will show. A balloon already showing is replaced.
  bool popUp(std::uint32_t textId, const QPoint& globalPoint);
  // Hides the balloon (recording it as closed when it was showing) or cancels a pending one.
  void hideBalloon();

  bool pending() const { return delay_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showNow();
  QPainterPath outline() const;

  SettingsStore& settings_;
  std::uint32_t textId_ = 0;
  QPoint target_;
  bool stemAtTop_ = false;  // below the point when there is no room above it
  QLabel* text_;
  QCheckBox* suppress_;
  QTimer delay_;
};

}  // namespace bravik::ui
