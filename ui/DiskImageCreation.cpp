/*
 * Carries the create-image command. createDiskImage has the user pick a drive in DriveDialog, and
 * writeDiskImage then asks for a target file through chooseImageTarget. writeDiskImageTo refuses a
 * target that lies on the source itself, then runs createImage behind a progress dialog. A cancel
 * at either dialog stops the chain without a message. The last image folder is kept in the
 * settings.
 */
#include "ui/DiskImageCreation.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "app/ImageCreation.h"
#include "app/ImageTargetCheck.h"
#include "app/settings/SettingsStore.h"
#include "base/Prompter.h"
#include "base/TextFormat.h"
#include "partitions/DeviceList.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/DiskImageChooser.h"
#include "ui/DriveDialog.h"
#include "ui/ImageProgressDialog.h"

namespace bravik::ui {

namespace {

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

// "Compressed disk image (*.cdsk)" → "cdsk": the suffix a bare name gets under that filter.
QString filterSuffix(const QString& filter) {
  // The last "*." wins. For example, "Compressed disk image (*.cdsk)" gives "cdsk)", which is cut
  // at ")" to "cdsk". A filter with no "*.", or with an empty suffix, gives "dsk".
  const qsizetype dot = filter.lastIndexOf("*.");
  if (dot < 0) return "dsk";
  QString suffix = filter.mid(dot + 2);
  const qsizetype end = suffix.indexOf(QRegularExpression("[^A-Za-z0-9]"));
  if (end >= 0) suffix.truncate(end);
  return suffix.isEmpty() ? QString("dsk") : suffix;
}

}  // namespace

QString chooseImageTarget(QWidget* parent, SettingsStore& settings) {
  QString folder = QString::fromStdString(settings.strLastDiscImagePath());
  // A stored folder that no longer exists is passed on as it is; only an empty one is replaced.
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QFileDialog dialog(parent, text(TextId::SaveDiskImage), folder,
                     fileDialogFilter(text(TextId::DiskImageSaveFilter)));
  dialog.setObjectName("saveDiskImage");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix("dsk");
  // The default suffix follows the chosen filter, so a bare name gets that filter's extension.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog](const QString& filter) { dialog.setDefaultSuffix(filterSuffix(filter)); });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString path = dialog.selectedFiles().first();
  // The folder is stored before anything is written, so a refused or failed write still remembers
  // it.
  settings.setStrLastDiscImagePath(QFileInfo(path).absolutePath().toStdString());
  return path;
}

bool writeDiskImageTo(const ImageCommandContext& context, const Ref<SourceInfo>& source, const std::string& path) {
  // A target on the source is refused with an error box before any progress dialog or file exists.
  if (imageOntoSource(path, *source)) {
    prompter().messageBox(formatText(resourceText(TextId::ImageOntoSource), {path}),
                          resourceText(TextId::DiskImageCaption), MessageIcon::Error, MessageButtons::Ok);
    return false;
  }
  ImageProgressDialog progress(context.controller, context.window);
  ImageRequest request;
  request.source = source;
  request.path = path;
  // A whole disk chosen in the drive dialog is copied sector by sector: that is what a user
  // imaging a failing disk asks for.
  request.anySource = true;
  request.progress = &progress.progress();
  // The progress dialog is visible only while createImage reports that it is writing.
  request.writing = [&progress](bool writing) { writing ? progress.show() : progress.hide(); };
  const ImageResult result = createImage(context.controller, request);
  // Success needs both a Complete status and an error of 0.
  return result.status == ImageResult::Status::Complete && result.error == 0;
}

void writeDiskImage(const ImageCommandContext& context, const Ref<SourceInfo>& source) {
  // A null source, for example no drive chosen, does nothing.
  if (!source) return;
  const QString path = chooseImageTarget(context.window, context.settings);
  // The result of the write is not used here; failures are left to createImage and the prompts.
  if (!path.isEmpty()) writeDiskImageTo(context, source, path.toStdString());
}

void createDiskImage(const ImageCommandContext& context, const SourceInfo* current) {
  DriveDialog dialog(context.devices, context.window, text(TextId::CreateImage), text(TextId::ChooseDriveToImage));
  dialog.setSettings(&context.settings);
  // With a watcher, the drive list in the dialog refreshes when devices change.
  if (context.watcher) dialog.follow(*context.watcher);
  dialog.preselect(current);
  if (dialog.exec() != QDialog::Accepted) return;
  writeDiskImage(context, dialog.chosen());
}

}  // namespace bravik::ui
