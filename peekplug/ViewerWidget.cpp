/*
 * Builds the frame every viewer shares: a margin-free vertical layout holding a hidden, centred
 * error label. A subclass inserts its content widget above the label, and fail() swaps the content
 * for the label. Each viewer gets its own worker here.
 */
#include "peekplug/ViewerWidget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace peekplug {

ViewerWidget::ViewerWidget(Source& source, QWidget* parent)
    : QWidget(parent), source_(source), worker_(std::make_unique<SourceWorker>()) {
  setObjectName(QString::number(kViewerControlId));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  errorLabel_ = new QLabel(this);
  errorLabel_->setObjectName("error");
  errorLabel_->setAlignment(Qt::AlignCenter);
  errorLabel_->setWordWrap(true);
  errorLabel_->hide();
  layout->addWidget(errorLabel_);
}

// The worker goes first: its running task may still read the source.
ViewerWidget::~ViewerWidget() { worker_.reset(); }

void ViewerWidget::setContent(QWidget* content) {
  content_ = content;
  // Index 0 puts the content above the error label, and stretch 1 gives it the free space.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, content, 1);
}

void ViewerWidget::fail(const QString& why) {
  failed_ = true;
  error_ = why;
  if (content_) content_->hide();
  errorLabel_->setText(why);
  // failed_ and error_ also make description() return the error from now on.
  errorLabel_->show();
}

QString sizeText(std::uint64_t bytes) {
  const double value = static_cast<double>(bytes);
  if (bytes == 1) return QStringLiteral("1 byte");
  if (bytes < 1024) return QStringLiteral("%1 bytes").arg(bytes);
  // One decimal place: 1536 bytes gives "1.5 KB", and 1023 bytes stays "1023 bytes".
  if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg(value / 1024, 0, 'f', 1);
  if (bytes < 1024ull * 1024 * 1024) return QStringLiteral("%1 MB").arg(value / 1048576, 0, 'f', 1);
  return QStringLiteral("%1 GB").arg(value / 1073741824, 0, 'f', 1);
}

}  // namespace peekplug
