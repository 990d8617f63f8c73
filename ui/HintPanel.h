#pragma once
// The sliding link bar at the bottom of the main window's left pane. After an analysis it offers
// the next steps as links: the deep analysis (TextId::SearchMoreLostFiles) when it is available and the files
// found by type (TextId::ShowFilesFoundByType) when that folder exists. The panel slides in and out by changing its
// height 5 pixels every 20 ms; it never slides in without links, and its links react only while
// it is fully shown.
//
// The owner puts the panel below the folder tree in a vertical layout, calls setHints when an
// analysis starts (false, false) and when it ends, then slideIn when a link exists. When the
// panel is fully in it emits slidIn; the owner may then show its balloon at balloonPoint().
#include <QFont>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace bravik::ui {

class HintPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSlideIntervalMs = 20;
  static constexpr int kSlideStep = 5;

  explicit HintPanel(QWidget* parent = nullptr);

  // Remembers what the last analysis offers. When the panel is wanted and nothing is offered it
  // slides out (keeping its links while it goes); otherwise the links are rebuilt.
  void setHints(bool deepAvailable, bool lostFilesPresent);
  // Starts sliding in; ignored without links.
  void slideIn();
  void slideOut();

  int linkCount() const { return static_cast<int>(links_.size()); }
  // (h + 6) x links + h + frame height, h being the link font's height; 0 without links.
  int fullHeight() const;
  bool fullyShown() const { return height_ > 0 && height_ == fullHeight(); }
  bool sliding() const { return timer_.isActive(); }
  // Where the panel's balloon points, in global coordinates: four fifths across the panel, 10
  // pixels above its bottom edge.
  QPoint balloonPoint() const;
  // Where link `index` was laid out, in panel coordinates (empty for another index).
  QRect linkRect(int index) const;

 signals:
  void deepAnalysisRequested();
  void lostFilesRequested();
  // The panel has reached its full height.
  void slidIn();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class LinkAction { DeepAnalysis, LostFiles };
  struct Link {
    QString text;
    LinkAction action;
    QRect rect;
  };

  void rebuildLinks();
  void layoutLinks();
  void step();
  int frameHeight() const;
  int textHeight() const;
  int linkAt(const QPoint& point) const;

  bool deepAvailable_ = false;
  bool lostFilesPresent_ = false;
  bool wanted_ = false;
  int direction_ = 0;  // +kSlideStep sliding in, -kSlideStep sliding out
  int height_ = 0;
  bool iconFits_ = false;
  QFont linkFont_;
  std::vector<Link> links_;
  QTimer timer_;
};

}  // namespace bravik::ui
