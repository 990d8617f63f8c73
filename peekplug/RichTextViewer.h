#pragma once
// Shows an HTML or RTF document as rich text (RTF through RtfText.h). Only the document's own
// bytes are shown: nothing it refers to (images, style sheets, links) is loaded, and links do
// not open. Documents larger than a limit are shown up to it.
#include "peekplug/ViewerWidget.h"

class QTextBrowser;

namespace peekplug {

class RichTextViewer : public ViewerWidget {
 public:
  enum class Format { Html, Rtf };
  RichTextViewer(Source& source, Format format, QWidget* parent);
  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_ = nullptr;
};

}  // namespace peekplug
