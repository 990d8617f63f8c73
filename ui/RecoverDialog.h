#pragma once
// The recover dialog: where the recovered files go and how (deleted files only, the folder path
// recreated, named data streams written). OK checks the output folder (on the device being
// recovered from, missing) and stores the choices in the settings, all but the folder, which the
// main window stores once the recovery could write into it. When every file is written anyway,
// a line under the deleted-only box says why.
#include <QDialog>

#include "recovery/RecoveryJob.h"

class QCheckBox;
class QLineEdit;

namespace bravik {
class SettingsStore;
class SourceInfo;
}  // namespace bravik

namespace bravik::ui {

class RecoverDialog : public QDialog {
  Q_OBJECT

 public:
  // `allFilesForced`: every file is written and the deleted-only choice is not offered.
  // `streamsOffered`: the volume may hold named data streams (NTFS, or not yet known).
  RecoverDialog(SettingsStore& settings, SourceInfo& source, bool allFilesForced,
                bool streamsOffered, QWidget* parent = nullptr);

  // The choices after OK; the output folder ends in "/".
  RecoveryOptions options() const;
  void accept() override;

 private:
  void browse();

  SettingsStore& settings_;
  SourceInfo& source_;
  bool allFilesForced_;
  QLineEdit* folder_;
  QCheckBox* deletedOnly_;
  QCheckBox* structure_;
  QCheckBox* streams_;
};

}  // namespace bravik::ui
