#pragma once
// Shows an image file through Qt's image readers (JPEG, PNG, GIF, BMP, TIFF and whatever image
// plug-ins are installed), decoded on the worker; the reader takes only the bytes it asks for.
// A file that does not decode shows the reader's reason.
#include "peekplug/ViewerWidget.h"

namespace peekplug {

class ImageCanvas;

class ImageViewer : public ViewerWidget {
 public:
  ImageViewer(Source& source, QWidget* parent);
  ImageCanvas* canvas() const { return canvas_; }

 private:
  ImageCanvas* canvas_ = nullptr;
};

}  // namespace peekplug
