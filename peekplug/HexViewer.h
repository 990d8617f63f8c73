#pragma once
// Shows a file byte by byte, 16 to a line, with the offset and the bytes as characters. Only
// the blocks that the visible lines need are read (on the worker), and a few of them kept.
#include <QAbstractScrollArea>

#include <cstdint>
#include <map>
#include <set>

#include "peekplug/ViewerWidget.h"

namespace peekplug {

class HexView;

class HexViewer : public ViewerWidget {
 public:
  HexViewer(Source& source, QWidget* parent);
  HexView* view() const { return view_; }

 private:
  HexView* view_ = nullptr;
};

class HexView : public QAbstractScrollArea {
 public:
  HexView(Source& source, SourceWorker& worker, QWidget* parent);

  // The text of visible line `index` (0: the top line), as painted.
  QString visibleLine(int index) const;
  int visibleLineCount() const;
  // The blocks read so far (for tests: a view never reads more than it shows).
  std::size_t blocksRead() const { return blocksRead_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateScrollRange();
  // The line's bytes that were read; requests the block when it is missing.
  QString lineText(std::uint64_t line) const;
  void request(std::uint64_t block) const;
  void arrived(std::uint64_t block, const QByteArray& bytes);

  Source& source_;
  SourceWorker& worker_;
  std::uint64_t lines_ = 0;
  int lineHeight_ = 1;
  mutable std::map<std::uint64_t, QByteArray> blocks_;
  mutable std::set<std::uint64_t> pending_;
  std::size_t blocksRead_ = 0;
};

}  // namespace peekplug
