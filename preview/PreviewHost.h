#pragma once
// What the preview engine needs of a window that shows a viewer (CPreviewHostWnd): where the
// viewer goes, and the texts and state it displays.
#include <QRect>

#include <cstdint>
#include <string>

class QWidget;

namespace bravik::preview {

class PreviewHost {
 public:
  virtual ~PreviewHost() = default;
  // The parent of the viewer's window, and its place there: the client area below the caption.
  virtual QWidget* viewerParent() = 0;
  virtual QRect viewerRect() const = 0;
  // The file name, the viewer's description, and 0 or the last error; each repaints the host.
  virtual void setTitle(const std::string& title) = 0;
  virtual void setInfo(const std::string& info) = 0;
  virtual void setState(std::uint32_t state) = 0;
};

}  // namespace bravik::preview
