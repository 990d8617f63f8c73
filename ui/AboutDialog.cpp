/*
 * Builds the about dialog once in its constructor: white palette, the splash picture at 210 pixels
 * wide, and a column holding the program text and the address label, above an OK button. Clicks on
 * the address are caught by the dialog's own event filter, which calls openWebPage.
 */
#include "ui/AboutDialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/BuildDate.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/SplashScreen.h"
#include "ui/SupportMail.h"

namespace bravik::ui {

namespace {


}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString(resourceText(TextId::AboutTitle)));
  setAutoFillBackground(true);
  // With autoFillBackground set, this palette paints the dialog white; the labels inherit it,
  // except web, which overrides WindowText with blue.
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  setPalette(white);

  auto* logo = new QLabel(this);
  logo->setPixmap(SplashScreen::picture().scaledToWidth(210, Qt::SmoothTransformation));
  auto* program = new QLabel(this);
  program->setObjectName("1008");
  program->setTextFormat(Qt::PlainText);
  // Plain text, so the resource text and the date are shown literally and never parsed as rich
  // text.
  program->setText(QString::fromStdString(resourceText(TextId::AboutProgram)) +
                   QString::fromLatin1(buildDate()));

  const QString address = QString::fromStdString(resourceText(TextId::WebAddress));
  auto* web = new QLabel(this);
  web->setObjectName("1009");
  web->setTextFormat(Qt::PlainText);
  web->setText(address);
  QFont underlined = web->font();
  underlined.setUnderline(true);
  web->setFont(underlined);
  QPalette blue = web->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  web->setPalette(blue);
  web->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal, so the dialog filters its events; web_ holds the pointer that
  // eventFilter compares against.
  web->installEventFilter(this);
  web_ = web;

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* texts = new QVBoxLayout;
  texts->addWidget(program);
  texts->addWidget(web);
  texts->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(logo);
  top->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the release so the label does not handle it too; every other event and
  // object goes to QDialog's filter.
  if (watched == web_ && event->type() == QEvent::MouseButtonRelease) {
    openWebPage();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace bravik::ui
