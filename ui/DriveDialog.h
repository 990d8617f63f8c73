#pragma once
// The drive-selection dialog: the device tree (volumes, disks with their partitions, found
// partitions, the opened disk image); choosing an entry returns its descriptor, which the main
// window opens and analyses. Also used, with other texts, to choose the drive to image.
//
// OK is enabled only on an entry that stands for something readable (group items stand for
// nothing); a double-click on such an entry chooses it at once. "Open disk image..." lets the
// user pick an image file instead, which is chosen at once. The tree follows device arrivals
// and removals when a watcher is given, and the Refresh button enumerates the devices again.
// With a search context the dialog also searches for lost partitions: its search group shows the
// search's progress while the partitions found join the tree as they are admitted.
#include <QDialog>

#include <memory>

#include "io/SourceInfo.h"
#include "ui/DriveSearchPanel.h"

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

  // Offers the lost-partition search.
  void enableSearch(DriveSearchContext context);
  // Starts a search as soon as the dialog shows; when none starts the dialog closes unchosen.
  void setStartSearchOnShow(bool start);

  // The chosen entry after OK (null when none).
  Ref<SourceInfo> chosen() const;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct State;
  void fill(const SourceInfo* select);
  // Under an empty tree: why no disk or volume is listed, and that an image file can be opened.
  void showWhyEmpty();
  void onCurrentChanged();
  void onOk();
  void onDoubleClicked();
  void onOpenImage();
  void onRefresh();
  void onSearch();
  SourceInfo* selectedDescriptor() const;

  std::unique_ptr<State> state_;
};

}  // namespace bravik::ui
