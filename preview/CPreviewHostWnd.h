#pragma once
// A window that shows the preview's viewer: docked in the right pane under the file list, or
// floating as a tool window of its own. The docked host draws a caption bar with the file name,
// the viewer's description and a close button; the floating host shows that text as its window
// title. Without a viewer the host says why: no file chosen, the preview failed, or no preview
// exists for the file.
//
// Double-clicking the docked host (outside its close button) or the floating host asks to move
// the preview to the other host; the close button, or closing the floating window, asks to hide
// it. The main window carries out both through the GUI settings (commands 32830 and 32829).
#include <QFont>
#include <QWidget>

#include <cstdint>
#include <string>

#include "preview/PreviewHost.h"

namespace bravik::preview {

class CPreviewHostWnd : public QWidget, public PreviewHost {
  Q_OBJECT

 public:
  // `floating`: a tool window owned by `parent` rather than a pane.
  CPreviewHostWnd(bool floating, QWidget* parent);

  QWidget* viewerParent() override { return this; }
  QRect viewerRect() const override;
  void setTitle(const std::string& title) override;
  void setInfo(const std::string& info) override;
  void setState(std::uint32_t state) override;

  bool floating() const { return floating_; }
  // The text the host shows where no viewer is ("" while a viewer is present).
  QString emptyText() const;
  // The caption text: the title formatted into the caption string, then the info.
  QString captionText() const;
  int captionHeight() const;
  QRect closeButtonRect() const;

 signals:
  void toggleInsideRequested();
  void hideRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  QWidget* viewerWindow() const;
  void textsChanged();

  QFont font_;
  QFont captionFont_;
  QString title_;
  QString info_;
  std::uint32_t state_ = 0;
  bool floating_;
  bool closePressed_ = false;
};

}  // namespace bravik::preview
