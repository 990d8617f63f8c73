#pragma once
// The drive-selection dialog: the device tree (volumes, disks with their partitions, found
// partitions, the opened disk image); choosing an entry returns its descriptor, which the main
// window opens and analyses. Also used, with other texts, to choose the drive to image.
#include <QDialog>

#include "io/SourceInfo.h"

namespace bravik {
class DeviceList;
}

namespace bravik::ui {

class DriveDialog : public QDialog {
  Q_OBJECT

 public:
  // `okText` and `title` replace the dialog's own texts when not empty (image creation).
  DriveDialog(DeviceList& devices, QWidget* parent = nullptr, const QString& okText = {},
              const QString& title = {});
  ~DriveDialog() override;

  // The chosen entry after OK (null when none).
  Ref<SourceInfo> chosen() const;

 private:
  struct State;
  State* state_;
};

}  // namespace bravik::ui
