/*
 * Shows an office document as an image of its first page. OfficeViewer::create builds a
 * COfficeView in the host and shows either the notice with its button or calls load. load reads
 * the source and converts it on worker_, then posts the result to the view's thread. The button
 * sets the settings flag and asks the engine to preview again, so the next viewer loads directly.
 * cancel_ is shared with the worker and the conversion, and the destructor sets it and joins
 * before deleting anything.
 */
#include "preview/OfficeViewer.h"

#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "preview/LibreOfficeConversion.h"
#include "preview/PreviewEngine.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::preview {

namespace {
constexpr int kButtonId = 5929;
constexpr std::uint64_t kLargestDocument = 64ull * 1024 * 1024;
// The error the engine shows when the view cannot be made.
constexpr std::uint32_t kNoView = 1;

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }
}  // namespace

COfficeView::COfficeView(QWidget* parent) : QWidget(parent) {
  // The object name makes this the child that the preview host looks up and resizes.
  setObjectName(QString::number(peekplug::kViewerControlId));
  setAutoFillBackground(true);
  QFont font("Arial");
  font.setPixelSize(13);
  setFont(font);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 0, 40, 0);
  layout->addStretch(1);
  message_ = new QLabel(this);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  layout->addWidget(message_);
  layout->addSpacing(15);
  button_ = new QPushButton(text(TextId::ShowOfficePreview), this);
  button_->setObjectName(QString::number(kButtonId));
  button_->setFixedSize(170, 25);
  button_->setFlat(true);
  layout->addWidget(button_, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  button_->hide();
}

void COfficeView::showNotice(const QString& notice) {
  message_->setText(notice);
  message_->show();
  button_->show();
}

void COfficeView::showMessage(const QString& shown) {
  message_->setText(shown);
  message_->show();
  button_->hide();
}

void COfficeView::showPage(const QImage& page) {
  page_ = page;
  message_->hide();
  button_->hide();
  update();
}

void COfficeView::paintEvent(QPaintEvent*) {
  if (page_.isNull()) return;
  QPainter painter(this);
  QSize shown = page_.size();
  // Pages are only shrunk, never enlarged: a 1000 by 1400 page in a 500 by 500 view becomes 357 by
  // 500 and is drawn from x 71.
  if (shown.width() > width() || shown.height() > height()) shown.scale(size(), Qt::KeepAspectRatio);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), page_);
}

OfficeViewer::OfficeViewer(PreviewEngine& engine, SettingsStore& settings) : engine_(engine), settings_(settings) {}

OfficeViewer::~OfficeViewer() {
  // Setting cancel_ first makes the worker stop reading and convertFirstPage kill LibreOffice, so
  // the join does not wait out a whole conversion.
  cancel_.store(true);
  if (worker_.joinable()) worker_.join();
  delete view_.data();
  source_.reset();
}

bool OfficeViewer::create(void*, QWidget* host, const peekplug::Rect& rect, peekplug::Source* source, std::uint32_t,
                          std::uint32_t* error) {
  // Without a host or a source nothing is created, and the source stays with the caller.
  if (!host || !source) {
    if (error) *error = kNoView;
    return false;
  }
  view_ = new COfficeView(host);
  view_->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  // The view is the connection's context, so the connection ends when the view is deleted.
  QObject::connect(view_->button(), &QPushButton::clicked, view_.data(), [this] { showDocument(); });
  source_.reset(source);
  if (!settings_.officePreviewAllowed())
    view_->showNotice(text(TextId::OfficePreviewNotice));
  else
    load();
  view_->show();
  if (error) *error = 0;
  return true;
}

void OfficeViewer::load() {
  const QString program = libreOfficeProgram();
  if (program.isEmpty()) {
    view_->showMessage(text(TextId::OfficeNeedsLibreOffice));
    return;
  }
  // Documents over 64 MiB are refused before any thread starts, with the conversion-failed
  // message.
  if (source_->size() > kLargestDocument) {
    view_->showMessage(text(TextId::OfficeConversionFailed));
    return;
  }
  view_->showMessage(text(TextId::OfficeConverting));
  // The view outlives the worker: the destructor joins the worker before deleting the view.
  COfficeView* view = view_.data();
  peekplug::Source* source = source_.get();
  worker_ = std::thread([this, view, source, program] {
    // Reads in pieces of at most 1 MiB, passing the offset as its low and high 32-bit halves. A
    // zero read, or one larger than asked, stops the loop, and the buffer is cut to the bytes that
    // arrived.
    QByteArray document(static_cast<qsizetype>(source->size()), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < document.size() && !cancel_.load()) {
      const auto piece = static_cast<std::uint32_t>(std::min<qsizetype>(document.size() - done, 1 << 20));
      const std::uint32_t got = source->read(static_cast<std::uint32_t>(done), static_cast<std::uint32_t>(
                                                 static_cast<std::uint64_t>(done) >> 32), piece, document.data() + done);
      if (got == 0 || got > piece) break;
      done += got;
    }
    document.truncate(done);
    const ConvertedPage converted = convertFirstPage(program, document, cancel_);
    // A cancelled run posts nothing.
    if (cancel_.load()) return;
    // The result is applied on the view's own thread through a queued call, because widgets must
    // not be touched from the worker.
    QMetaObject::invokeMethod(view, [view, converted] {
      if (converted.converted)
        view->showPage(converted.page);
      else
        view->showMessage(text(TextId::OfficeConversionFailed));
    }, Qt::QueuedConnection);
  });
}

void OfficeViewer::description(char* buffer, std::uint32_t size) {
  // The description is always empty, so the host's caption shows only the title.
  if (buffer && size > 0) buffer[0] = '\0';
}

void OfficeViewer::showDocument() {
  settings_.setOfficePreviewAllowed(true);
  engine_.requestRefresh();
}

}  // namespace bravik::preview
