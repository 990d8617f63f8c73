/*
 * Builds the recover dialog and turns its fields back into RecoveryOptions. The widgets get their
 * starting values from the settings in the initialiser list, and the constructor body only wires
 * and lays them out. accept checks the normalised folder through confirmOutputFolder before it
 * stores the check boxes. options() reads the same fields afterwards and normalises the folder the
 * same way.
 */
#include "ui/RecoverDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "app/settings/SettingsStore.h"
#include "recovery/OutputFolderCheck.h"

namespace bravik::ui {

namespace {

// The folder as typed, made absolute and clean, ending in "/".
QString normalised(const QString& typed) {
  // A relative entry is resolved against the process's current folder. Example: "  out/../rec "
  // with current folder /home/u becomes /home/u/rec, then /home/u/rec/.
  QString path = QDir::cleanPath(QDir::current().absoluteFilePath(typed.trimmed()));
  // cleanPath drops any trailing slash except on the root "/", which already ends in one.
  if (!path.endsWith('/')) path += '/';
  return path;
}
}  // namespace

RecoverDialog::RecoverDialog(SettingsStore& settings, SourceInfo& source, bool allFilesForced,
                             bool streamsOffered, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      source_(source),
      allFilesForced_(allFilesForced),
      folder_(new QLineEdit(QString::fromStdString(settings.strRecoverOutputFolder()), this)),
      deletedOnly_(new QCheckBox(QString::fromStdString(resourceText(TextId::RecoverDeletedOnly)), this)),
      structure_(new QCheckBox(QString::fromStdString(resourceText(TextId::RestoreFolderStructure)), this)),
      streams_(new QCheckBox(QString::fromStdString(resourceText(TextId::RecoverStreams)), this)) {
  setWindowTitle(QString::fromStdString(resourceText(TextId::Recover)));
  folder_->setObjectName("outputFolder");
  deletedOnly_->setObjectName("deletedOnly");
  structure_->setObjectName("structure");
  streams_->setObjectName("streams");
  // When all files are forced, the box shows unchecked and disabled, whatever choice is stored.
  deletedOnly_->setChecked(!allFilesForced && !settings.bRecoverAllFiles());
  deletedOnly_->setEnabled(!allFilesForced);
  structure_->setChecked(settings.bRestoreFolderStructure());
  streams_->setChecked(settings.bRecoverAlternativeStreams());
  // A disabled streams box still shows its stored state, but options() and accept ignore it.
  streams_->setEnabled(streamsOffered);

  auto* browse = new QPushButton(QString::fromStdString(resourceText(TextId::Browse)), this);
  connect(browse, &QPushButton::clicked, this, &RecoverDialog::browse);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &RecoverDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* row = new QHBoxLayout;
  row->addWidget(folder_, 1);
  row->addWidget(browse);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString::fromStdString(resourceText(TextId::ChooseOutputFolder)), this));
  layout->addLayout(row);
  layout->addWidget(deletedOnly_);
  if (allFilesForced) {
    // The box is off for a reason the user should not have to guess.
    auto* reason = new QLabel(QString::fromStdString(resourceText(TextId::DeletedOnlyNotApplicable)), this);
    reason->setObjectName("deletedOnlyReason");
    reason->setWordWrap(true);
    reason->setContentsMargins(20, 0, 0, 0);
    // The reason's text doubles as the box's tooltip.
    deletedOnly_->setToolTip(reason->text());
    layout->addWidget(reason);
  }
  layout->addWidget(structure_);
  layout->addWidget(streams_);
  layout->addWidget(buttons);
  // The width is fixed at 520 and the height is what the layout asks for.
  resize(520, sizeHint().height());
}

RecoveryOptions RecoverDialog::options() const {
  RecoveryOptions options;
  options.outputFolder = normalised(folder_->text()).toStdString();
  // A forced run always yields all files, even though the box reads unchecked.
  options.allFiles = allFilesForced_ || !deletedOnly_->isChecked();
  options.restoreStructure = structure_->isChecked();
  options.streams = streams_->isEnabled() && streams_->isChecked();
  return options;
}

void RecoverDialog::accept() {
  // A blank folder leaves the dialog open, without a message.
  if (folder_->text().trimmed().isEmpty()) return;
  const std::string folder = normalised(folder_->text()).toStdString();
  // A refused folder check also keeps the dialog open. The settings are written only after the
  // check passes, and the folder is not stored here.
  if (!confirmOutputFolder(folder, source_, prompter())) return;
  // The deleted-only choice is stored only when the user could change it, so a forced run leaves
  // the stored choice as it was. The streams choice is treated the same way.
  if (!allFilesForced_) settings_.setBRecoverAllFiles(!deletedOnly_->isChecked());
  settings_.setBRestoreFolderStructure(structure_->isChecked());
  if (streams_->isEnabled()) settings_.setBRecoverAlternativeStreams(streams_->isChecked());
  QDialog::accept();
}

void RecoverDialog::browse() {
  const QString chosen = QFileDialog::getExistingDirectory(
      this, QString::fromStdString(resourceText(TextId::ChooseOutputFolder)), folder_->text());
  // A cancelled folder dialog returns an empty string and leaves the field unchanged.
  if (!chosen.isEmpty()) folder_->setText(chosen);
}

}  // namespace bravik::ui
