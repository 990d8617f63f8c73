#pragma once
// The splash window shown at start when bShowSplash is set: a borderless, topmost picture of the
// program's name, centred on the screen. It closes after one second, or earlier at the first key
// press or mouse button press anywhere in the application. Only one splash exists at a time; it
// deletes itself when it closes.
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace bravik::ui {

class SplashScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kShowMs = 1000;

  // Shows the splash (or returns the one already shown). The caller does not own it.
  static SplashScreen* showSplash();
  // The splash now shown, or null.
  static SplashScreen* current();

  // The picture: the program's name and one line about it, drawn in code.
  static QPixmap picture();

 signals:
  // The splash is closing; the main window should repaint at once.
  void closing();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  SplashScreen();

  QPixmap picture_;
  QTimer timer_;
  static QPointer<SplashScreen> shown_;
};

}  // namespace bravik::ui
