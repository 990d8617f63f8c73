/*
 * Shows the current volume in a coloured bar with its icon, its name, a properties button and a
 * menu button. setVolume keeps the volume, drops the cached properties, redraws the icon and
 * title, and enables both buttons only when a volume is given. The properties are probed on the
 * first showProperties for a volume and cached until the next setVolume; each popup is built anew
 * and deletes itself when closed. The menu's two actions only re-emit their triggers as the bar's
 * signals.
 */
#include "ui/VolumeHeaderBar.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/ThemeIcons.h"

namespace bravik::ui {

namespace {

constexpr int kIconSize = 24;
constexpr int kTitlePoints = 13;

// The icon of a volume's kind; a volume of no kind shows the disk icon.
QIcon volumeIcon(const SourceInfo* volume) {
  // Only an image gets the optical-disc icon; a null volume and every other kind get the hard-disk
  // icon.
  if (volume && volume->Kind() == SourceKind::Image)
    return themeIcon({"media-optical"}, QStyle::SP_DriveCDIcon);
  return themeIcon({"drive-harddisk"}, QStyle::SP_DriveHDIcon);
}

QToolButton* barButton(const char* id, const QIcon& icon, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(id));
  button->setIcon(icon);
  // Bar buttons draw their icons at 16 by 16, smaller than the 24-pixel volume icon.
  button->setIconSize(QSize(16, 16));
  button->setAutoRaise(true);
  return button;
}

void addRow(QFormLayout* form, const QString& label, const std::string& value, const char* id) {
  auto* text = new QLabel(QString::fromStdString(value));
  text->setObjectName(QString::fromLatin1(id));
  // Selectable, so a property's value can be copied.
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form->addRow(label, text);
}

}  // namespace

VolumeHeaderBar::VolumeHeaderBar(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor::fromRgb(kBackground));
  // The Button colour is set too, so the auto-raised tool buttons blend into the bar's background.
  colours.setColor(QPalette::Button, QColor::fromRgb(kBackground));
  colours.setColor(QPalette::WindowText, Qt::white);
  setPalette(colours);

  icon_ = new QLabel(this);
  icon_->setObjectName("1123");
  icon_->setFixedSize(kIconSize, kIconSize);
  title_ = new QLabel(this);
  title_->setObjectName("1120");
  title_->setTextFormat(Qt::PlainText);
  QFont bold = title_->font();
  bold.setBold(true);
  bold.setPointSize(kTitlePoints);
  title_->setFont(bold);

  propertiesButton_ =
      barButton("1121", themeIcon({"document-properties"}, QStyle::SP_FileDialogInfoView), this);
  propertiesButton_->setToolTip(QString::fromStdString(resourceText(TextId::Properties)));
  connect(propertiesButton_, &QToolButton::clicked, this, [this] { showProperties(); });
  menuButton_ =
      barButton("1122", themeIcon({"open-menu", "go-down"}, QStyle::SP_ToolBarVerticalExtensionButton), this);
  menuButton_->setToolTip(QString::fromStdString(resourceText(TextId::DriveCommands)));
  connect(menuButton_, &QToolButton::clicked, this, &VolumeHeaderBar::showMenu);

  menu_ = new QMenu(this);
  imageAction_ = menu_->addAction(QString::fromStdString(resourceText(TextId::CreateDiskImage)));
  imageAction_->setObjectName("32825");
  connect(imageAction_, &QAction::triggered, this, &VolumeHeaderBar::createImageRequested);
  QAction* sectors = menu_->addAction(QString::fromStdString(resourceText(TextId::SectorViewer)));
  sectors->setObjectName("32826");
  connect(sectors, &QAction::triggered, this, &VolumeHeaderBar::sectorViewerRequested);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(4);
  layout->addWidget(icon_);
  layout->addSpacing(4);
  layout->addWidget(title_);
  layout->addStretch(1);
  layout->addWidget(propertiesButton_);
  layout->addWidget(menuButton_);
  // The bar starts with no volume: it shows the no-drive title, and both buttons are disabled.
  setVolume(nullptr);
}

void VolumeHeaderBar::setVolume(SourceInfo* volume) {
  volume_ = Ref<SourceInfo>::share(volume);
  // The cache is dropped so the properties never describe an earlier volume.
  properties_.reset();
  const QIcon icon = volumeIcon(volume);
  // Without a volume the icon is drawn in its disabled mode, that is, greyed.
  icon_->setPixmap(icon.pixmap(kIconSize, kIconSize, volume ? QIcon::Normal : QIcon::Disabled));
  icon_->setEnabled(volume != nullptr);
  title_->setText(
      QString::fromStdString(volume ? volume->DisplayName() : resourceText(TextId::NoDriveSelected)));
  propertiesButton_->setEnabled(volume != nullptr);
  menuButton_->setEnabled(volume != nullptr);
}

// Only the image action is switched; the sector viewer action stays enabled whenever the menu can
// open.
void VolumeHeaderBar::setImageCommandEnabled(bool enabled) { imageAction_->setEnabled(enabled); }

const VolumeProperties& VolumeHeaderBar::properties() {
  // This needs volume_ to be set, and showProperties checks that first. The probe runs once per
  // volume.
  if (!properties_)
    properties_ =
        volumeProperties(volume_->DisplayName(), volume_->Kind(), probeVolumeFacts(*volume_));
  return *properties_;
}

QWidget* VolumeHeaderBar::showProperties() {
  // With no volume there is no popup, and the result is null.
  if (!volume_) return nullptr;
  const VolumeProperties& p = properties();
  // A Qt::Popup closes when the user clicks outside it, and WA_DeleteOnClose then deletes it.
  auto* popup = new QFrame(this, Qt::Popup);
  popup->setObjectName("volumeProperties");
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setFrameShape(QFrame::StyledPanel);
  auto* form = new QFormLayout(popup);
  addRow(form, QString::fromStdString(resourceText(TextId::PropertyName)), p.name, "name");
  addRow(form, QString::fromStdString(resourceText(TextId::PropertyTotalSize)), p.totalSize, "totalSize");
  addRow(form, QString::fromStdString(resourceText(TextId::PropertySectorSize)), p.sectorSize, "sectorSize");
  addRow(form, QString::fromStdString(resourceText(TextId::PropertyClusterSize)), p.clusterSize, "clusterSize");
  addRow(form, QString::fromStdString(resourceText(TextId::PropertyFileSystem)), p.fileSystem, "fileSystem");
  // Just under its button, right edges aligned, so it opens where the user clicked.
  popup->adjustSize();
  // With a button 24 wide and a popup 200 wide, x is -176 within the button's coordinates, so the
  // popup's right edge meets the button's right edge.
  popup->move(propertiesButton_->mapToGlobal(QPoint(propertiesButton_->width() - popup->width(),
                                                    propertiesButton_->height())));
  popup->show();
  return popup;
}

void VolumeHeaderBar::showMenu() {
  // The menu button is disabled without a volume; this guard also covers a call made directly.
  if (!volume_) return;
  // Under its button, right edges aligned: the button sits at the bar's right end.
  menu_->popup(menuButton_->mapToGlobal(
      QPoint(menuButton_->width() - menu_->sizeHint().width(), menuButton_->height())));
}

}  // namespace bravik::ui
