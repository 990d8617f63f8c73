/*
 * Shows a size-only description at once. It then decodes the whole image on the worker through a
 * SourceDevice over the source. The result comes back through deliver, which either puts the image
 * on the canvas with its format and dimensions or fails with the reader's error string.
 */
#include "peekplug/ImageViewer.h"

#include <QImageReader>

#include "peekplug/ImageCanvas.h"
#include "peekplug/SourceDevice.h"

namespace peekplug {

ImageViewer::ImageViewer(Source& source, QWidget* parent) : ViewerWidget(source, parent) {
  canvas_ = new ImageCanvas(this);
  setContent(canvas_);
  setDescription(QStringLiteral("Image, %1").arg(sizeText(source.size())));
  Source* from = &source;
  worker().run([this, from] {
    SourceDevice device(*from);
    QImageReader reader(&device);
    // Applies orientation metadata, so the reported width and height are those of the image as
    // displayed.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    const QString format = QString::fromLatin1(reader.format()).toUpper();
    const QString error = reader.errorString();
    const std::uint64_t size = from->size();
    SourceWorker::deliver(this, [this, image, format, error, size] {
      if (image.isNull()) {
        fail(QStringLiteral("The image cannot be shown: %1").arg(error));
        return;
      }
      canvas_->setImage(image);
      setDescription(QStringLiteral("%1 image, %2 x %3, %4")
                         .arg(format.isEmpty() ? QStringLiteral("An") : format)
                         .arg(image.width())
                         .arg(image.height())
                         .arg(sizeText(size)));
    });
  });
}

}  // namespace peekplug
