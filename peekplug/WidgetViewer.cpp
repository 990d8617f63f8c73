/*
 * Links a viewer window to the host. The viewer owns the source and deletes the window before the
 * source. hide and description reach the window through a QPointer, so once the window's parent
 * has deleted it they do nothing or report an empty string. createViewerWidget maps each ViewerId
 * to its window class; HTML and RTF both use the rich text viewer.
 */
#include "peekplug/WidgetViewer.h"

#include <algorithm>
#include <cstring>

#include "peekplug/HexViewer.h"
#include "peekplug/ImageViewer.h"
#include "peekplug/PdfViewer.h"
#include "peekplug/RichTextViewer.h"
#include "peekplug/TextViewer.h"
#include "peekplug/ViewerTable.h"

namespace peekplug {

// The window goes before the source: its worker may be reading it.
WidgetViewer::~WidgetViewer() { delete widget_.data(); }

void WidgetViewer::hide() {
  if (widget_) widget_->hide();
}

void WidgetViewer::description(char* buffer, std::uint32_t size) {
  // A null buffer or zero size writes nothing, not even the terminator.
  if (!buffer || size == 0) return;
  const QByteArray text = widget_ ? widget_->description().toUtf8() : QByteArray();
  // Leaves room for the terminator. Example: size 2 with "é" (C3 A9) gives length 1, which points
  // at A9, a continuation byte. The loop below drops it to 0, so only the terminator is written.
  std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(text.size()), size - 1);
  // Never cut a UTF-8 sequence in two.
  while (length > 0 && length < static_cast<std::size_t>(text.size()) &&
         (static_cast<unsigned char>(text[static_cast<qsizetype>(length)]) & 0xC0) == 0x80)
    --length;
  std::memcpy(buffer, text.constData(), length);
  buffer[length] = '\0';
}

ViewerWidget* createViewerWidget(std::int32_t viewerId, Source& source, QWidget* parent) {
  switch (static_cast<ViewerId>(viewerId)) {
    case ViewerId::Text: return new TextViewer(source, parent);
    case ViewerId::Hex: return new HexViewer(source, parent);
    case ViewerId::Image: return new ImageViewer(source, parent);
    case ViewerId::Pdf: return new PdfViewer(source, parent);
    case ViewerId::Html: return new RichTextViewer(source, RichTextViewer::Format::Html, parent);
    case ViewerId::Rtf: return new RichTextViewer(source, RichTextViewer::Format::Rtf, parent);
  }
  // Reached for any id outside the enum.
  return nullptr;
}

}  // namespace peekplug
