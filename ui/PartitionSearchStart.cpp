/*
 * Prepares a partition search: collects the disks large enough to search, runs the
 * partition-search dialog over them and turns the chosen range into sector numbers. The dialog's
 * log button is handled here too, by dumping the head of the disk to a file. The settings carry
 * the last disk, the kind bits and the folder for logs from one run to the next.
 */
#include "ui/PartitionSearchStart.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include "app/settings/SettingsStore.h"
#include "base/Prompter.h"
#include "base/SizeText.h"
#include "base/TextFormat.h"
#include "io/DiskSource.h"
#include "partitions/DeviceList.h"
#include "partitions/DiskHeadDump.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/DiskImageChooser.h"

namespace bravik::ui {

namespace {

constexpr double kMiB = 1048576.0;
constexpr double kGiB = 1073741824.0;
// A volume that starts just before the range, or its backup boot sector just after it, is
// still found.
constexpr std::uint64_t kRangeMargin = 2000;
// The file-system kinds the dialog offers: the low five bits of dwScanFS.
constexpr std::uint32_t kKindBits = 0x1F;

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

// Writes the disk log of `disk` to a file the user names; failures end it silently.
void writeDiskLog(QWidget* parent, DiskInfo& disk, SettingsStore& settings) {
  QString folder = QString::fromStdString(settings.strLastPartitionInfoPath());
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString name = QString::fromStdString(formatText(resourceText(TextId::DiskLogName), {disk.DisplayName()}));
  // The disk's name may hold a slash (a device path); the proposal keeps only its last part.
  QFileDialog dialog(parent, text(TextId::SaveLogTo), folder + "/" + QFileInfo(name).fileName(),
                     text(TextId::LogFileFilter));
  dialog.setObjectName("diskLogDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("log");
  // Cancel or an empty selection ends here, before any setting changes.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().first();
  // The folder is remembered before writing, so it is kept even when the disk then fails to open.
  settings.setStrLastPartitionInfoPath(QFileInfo(path).absolutePath().toStdString());
  Ref<SectorSource> source = disk.CreateSource();
  if (!source->Open(false)) return;
  DumpDiskHead(static_cast<DiskSource&>(*source), path.toStdString());
  source->Close();
}

}  // namespace

std::vector<PartitionSearchDisk> searchableDisks(DeviceList& devices) {
  std::vector<PartitionSearchDisk> offered;
  for (const Ref<DiskInfo>& disk : devices.disks()) {
    // Null entries and disks that FindDisk does not return are skipped.
    if (!disk || !devices.FindDisk(disk->number(), true)) continue;
    Ref<SectorSource> opened = disk->CreateSource();
    // A disk that cannot be opened is left out; its size is read from the open source and the
    // source is closed at once.
    if (!opened->Open(true)) continue;
    auto& source = static_cast<DiskSource&>(*opened);
    const double bytes = static_cast<double>(source.Device().SectorCount()) * source.Device().BytesPerSector();
    opened->Close();
    // Disks under 1 MiB are not offered.
    if (bytes < kMiB) continue;
    PartitionSearchDisk entry;
    entry.disk = disk;
    entry.text = QString::fromStdString(disk->DisplayName() + " (" + sizeText2(bytes) + ")");
    // Example: 500107862016 bytes is above 1 GiB, so the unit is GiB and maximum is about 465.76;
    // a 512 MiB disk stays in MiB with a maximum of 512.
    entry.gigabytes = bytes > kGiB;
    entry.maximum = entry.gigabytes ? bytes / kGiB : bytes / kMiB;
    // The offered range is the whole disk: start stays 0 and end is the maximum.
    entry.end = entry.maximum;
    offered.push_back(std::move(entry));
  }
  return offered;
}

std::optional<PartitionSearchChoice> choosePartitionSearch(QWidget* parent, DeviceList& devices,
                                                           SettingsStore& settings, bool infoMode) {
  std::vector<PartitionSearchDisk> disks = searchableDisks(devices);
  if (disks.empty()) {
    prompter().messageBox(resourceText(TextId::NoDiskToSearch), resourceText(TextId::ProgramName),
                          MessageIcon::Error, MessageButtons::Ok);
    return std::nullopt;
  }
  int preselected = 0;
  // When several disks match the last number the later one wins; when none does, index 0 stays.
  for (std::size_t i = 0; i < disks.size(); ++i)
    if (static_cast<std::int32_t>(disks[i].disk->number()) == settings.nLastSelectedDisk())
      preselected = static_cast<int>(i);
  PartitionSearchDialog dialog(std::move(disks), preselected, settings.dwScanFS() & kKindBits, infoMode, parent);
  const int result = dialog.exec();
  // Any other result, Rejected (0) among them, means the user cancelled.
  if (result != PartitionSearchDialog::kSearchRange && result != PartitionSearchDialog::kSearchWholeDisk &&
      result != PartitionSearchDialog::kWriteDiskLog)
    return std::nullopt;
  // The disk is remembered for the log button as well as for a search.
  settings.setNLastSelectedDisk(static_cast<std::int32_t>(dialog.current().disk->number()));
  if (result == PartitionSearchDialog::kWriteDiskLog) {
    writeDiskLog(parent, *dialog.current().disk, settings);
    return std::nullopt;
  }
  // Only the five kind bits are replaced; e.g. a stored 0x123 with dialog kinds 0x05 gives 0x105.
  settings.setDwScanFS((settings.dwScanFS() & ~kKindBits) | dialog.scanFlags());
  return PartitionSearchChoice{dialog.current(), dialog.newSearch(), dialog.scanFlags()};
}

bool searchSectors(const PartitionSearchDisk& disk, std::uint32_t bytesPerSector, std::uint64_t sectors,
                   std::uint64_t& first, std::uint64_t& last) {
  // Zero sizes would divide by zero or make sectors - 1 wrap, so they give no range.
  if (bytesPerSector == 0 || sectors == 0) return false;
  const double unit = disk.gigabytes ? kGiB : kMiB;
  // Example in MiB with 512-byte sectors: start 10 and end 20 give sectors 20480 and 40960, which
  // the margin below widens to 18480 and 42960.
  first = static_cast<std::uint64_t>(std::max(0.0, disk.start) * unit / bytesPerSector);
  last = static_cast<std::uint64_t>(std::max(0.0, disk.end) * unit / bytesPerSector);
  // The guard keeps a start within 2000 sectors of 0 at 0 instead of wrapping below it.
  first = first <= kRangeMargin ? 0 : first - kRangeMargin;
  last += kRangeMargin;
  if (first >= last) return false;
  // Clamping after the check keeps both ends on the disk; a range wholly past the end collapses to
  // the last sector.
  first = std::min(first, sectors - 1);
  last = std::min(last, sectors - 1);
  return true;
}

}  // namespace bravik::ui
