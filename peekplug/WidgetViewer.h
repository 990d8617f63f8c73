#pragma once
// The viewer object the plug-in hands to the host: it owns the source and the viewer's window.
#include <QPointer>

#include <memory>

#include "peekplug/PeekPlug.h"
#include "peekplug/ViewerWidget.h"

namespace peekplug {

class WidgetViewer : public Viewer {
 public:
  // Takes `source`; `widget` (made over it) is deleted with the viewer unless its parent took it
  // first.
  WidgetViewer(Source* source, ViewerWidget* widget) : source_(source), widget_(widget) {}
  ~WidgetViewer() override;

  bool create(void*, QWidget*, const Rect&, Source*, std::uint32_t, std::uint32_t*) override { return false; }
  QWidget* window() override { return widget_; }
  void hide() override;
  void description(char* buffer, std::uint32_t size) override;

 private:
  std::unique_ptr<Source> source_;
  QPointer<ViewerWidget> widget_;
};

// Creates the window of viewer `viewerId` (ViewerTable.h) over `source`; null for an unknown id.
ViewerWidget* createViewerWidget(std::int32_t viewerId, Source& source, QWidget* parent);

}  // namespace peekplug
