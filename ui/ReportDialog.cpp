/*
 * Shows a report in a read-only, non-wrapping text field with OK and copy buttons, and sizes the
 * dialog from the text's own measurements. fittingSize reads the layout's margins and the buttons'
 * share of the size hint, so resize comes last in the constructor.
 */
#include "ui/ReportDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::ui {

namespace {

constexpr int kMinWidth = 560;
constexpr int kMinHeight = 320;
// Pixels beyond what the text measures, for rounding in the text layout.
constexpr int kSlack = 8;

}  // namespace

ReportDialog::ReportDialog(const QString& text, const QString& caption, QWidget* parent)
    : QDialog(parent), text_(new QPlainTextEdit(this)) {
  setWindowTitle(caption);
  text_->setObjectName("1061");
  text_->setReadOnly(true);
  // Without wrapping, the width from fittingSize is what keeps each line whole and visible.
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setPlainText(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  QPushButton* copy = buttons->addButton(QString::fromStdString(resourceText(TextId::CopyText)), QDialogButtonBox::ActionRole);
  copy->setObjectName("1062");
  connect(copy, &QPushButton::clicked, this, &ReportDialog::copyAll);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  resize(fittingSize(text));
}

QSize ReportDialog::fittingSize(const QString& text) const {
  // Wide enough for the longest line and high enough for every line, within most of the screen.
  const QFontMetrics metrics(text_->font());
  int widest = 0;
  int lines = 0;
  // Splitting on '\n' counts a trailing newline as one more empty line. An empty text counts as
  // one line.
  for (const QString& line : text.split('\n')) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
    ++lines;
  }
  // The frame and the document margin are counted on both sides.
  const int frame = 2 * text_->frameWidth() + 2 * static_cast<int>(text_->document()->documentMargin());
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const QMargins margins = layout()->contentsMargins();
  // The width adds room for a vertical scroll bar. The height adds the layout spacing and the
  // dialog's size hint minus the text field's hint, which is the rest of the dialog, mainly the
  // button row.
  QSize wanted(widest + frame + scrollBar + margins.left() + margins.right() + kSlack,
               lines * metrics.lineSpacing() + frame + margins.top() + margins.bottom() +
                   layout()->spacing() + sizeHint().height() - text_->sizeHint().height() + kSlack);
  // Example: a text measuring 300 pixels by 5 lines is raised to at least 560x320. It is then
  // capped at nine tenths of the primary screen's available size, so on a 1000x800 area it never
  // exceeds 900x720.
  wanted = wanted.expandedTo(QSize(kMinWidth, kMinHeight));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize room = screen->availableSize() * 9 / 10;
    wanted = wanted.boundedTo(room);
  }
  return wanted;
}

void ReportDialog::copyAll() {
  // The whole text is copied, whatever is selected.
  QApplication::clipboard()->setText(text_->toPlainText());
}

}  // namespace bravik::ui
