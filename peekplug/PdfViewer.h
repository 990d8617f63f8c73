#pragma once
// Shows the first page of a PDF document through Qt PDF: the document is read (up to a limit)
// and its first page rendered on the worker, then shown as an image.
#include "peekplug/ViewerWidget.h"

namespace peekplug {

class ImageCanvas;

class PdfViewer : public ViewerWidget {
 public:
  PdfViewer(Source& source, QWidget* parent);
  ImageCanvas* canvas() const { return canvas_; }

 private:
  ImageCanvas* canvas_ = nullptr;
};

}  // namespace peekplug
