#pragma once
// The hex view of a sector viewer window: for every sector of its source a header band and rows
// of 16 bytes with their offset, hexadecimal cells and characters; a caret moved by keys and
// mouse, a selection, the hexadecimal and character panes (Tab switches), and copy. Only the
// visible rows are read and painted, through the model's 64 KiB read cache, so any position of a
// source of any size shows at once; the vertical bar counts lines divided by a scale so that
// more than 2^31 lines stay scrollable. The view never writes to its source and does not own it
// beyond the reference its model holds.
#include <QAbstractScrollArea>
#include <QColor>

#include "io/SectorViewGeometry.h"
#include "io/SectorViewModel.h"

namespace bravik::ui {

class CSectorView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kControlId = 0xE900;
  // The most bytes one copy takes from a selection.
  static constexpr std::uint64_t kCopyLimit = 16u << 20;

  explicit CSectorView(QWidget* parent = nullptr);

  // Shows `source` (null: nothing) from its first byte, caret on byte 0 in the hexadecimal pane.
  void SetSource(Ref<SectorViewSource> source);
  std::uint64_t Caret() const { return model_.Caret(); }
  // Selects `from` to `to` (clamped to the source) with the caret on `to`, brought into view
  // centred.
  void Select(std::int64_t from, std::int64_t to);
  // Puts the selection on the clipboard: the bytes from the character pane, a dump from the
  // hexadecimal pane.
  void CopySelection();
  int ContentWidth() const { return geometry_.contentWidth(); }

  const SectorViewModel& model() const { return model_; }
  std::uint64_t topLine() const { return topLine_; }
  // The colour shift of the dim text and selection colours: the value moved by a half.
  static QColor shiftedColour(const QColor& colour);

 signals:
  // After every caret change.
  void caretChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Tab switches the panes instead of moving the focus.
  bool focusNextPrevChild(bool next) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;

 private:
  void computeMetrics();
  void updateScrollBars();
  void scrollToLine(std::uint64_t line);
  void bringIntoView(std::uint64_t offset, bool centre);
  void apply(const SectorMove& move);
  int visibleRows() const;
  int scrollX() const;
  void paintRow(QPainter& painter, std::uint64_t rowStart, int y);

  SectorViewModel model_;
  SectorViewGeometry geometry_;
  std::uint64_t topLine_ = 0;
  std::uint64_t scale_ = 1;
  bool settingBars_ = false;
  bool dragging_ = false;
  QColor text_, dimText_, back_, selectionText_, selectionBack_;
};

}  // namespace bravik::ui
