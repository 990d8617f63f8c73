#pragma once
// The drive-selection dialog: the device tree (volumes, disks with their partitions, found
// partitions, the opened disk image); choosing an entry returns its descriptor, which the main
// window opens and analyses. Also used, with other texts, to choose the drive to image.
//
// OK is enabled only on an entry that stands for something readable (group items stand for
// nothing); a double-click on such an entry chooses it at once. "Open disk image..." lets the
// user pick an image file instead, which is chosen at once. The tree follows device arrivals
// and removals when a watcher is given, and the Refresh button enumerates the devices again.
#include <QDialog>

#include <memory>

#include "io/SourceInfo.h"

namespace bravik {
class DeviceList;
class SettingsStore;
}  // namespace bravik

namespace bravik::ui {

class DeviceListWatcher;

class DriveDialog : public QDialog {
  Q_OBJECT

 public:
  // `okText` and `title` replace the dialog's own texts when not empty (image creation); with
  // another OK text the dialog offers no image file.
  DriveDialog(DeviceList& devices, QWidget* parent = nullptr, const QString& okText = {},
              const QString& title = {});
  ~DriveDialog() override;

  // Selects the entry of `entry` (the main window's current source), when the tree shows it.
  void preselect(const SourceInfo* entry);
  // The settings that remember the folder of the last image file (may stay unset).
  void setSettings(SettingsStore* settings);
  // Refills the tree whenever `watcher` (which outlives the dialog) has refreshed the list.
  void follow(DeviceListWatcher& watcher);

  // The chosen entry after OK (null when none).
  Ref<SourceInfo> chosen() const;

 private:
  struct State;
  void fill(const SourceInfo* select);
  void onCurrentChanged();
  void onOk();
  void onDoubleClicked();
  void onOpenImage();
  void onRefresh();
  SourceInfo* selectedDescriptor() const;

  std::unique_ptr<State> state_;
};

}  // namespace bravik::ui
