#pragma once
// The open-image command's file dialog: the user picks an existing disk image file, which
// becomes the device list's opened image. The dialog starts in the folder of the image opened
// last (the documents folder the first time, or home without one), with the filter chosen last
// and an empty name box, and remembers the folder of the chosen file and the filter.
#include <QString>

#include "io/ImageInfo.h"

class QWidget;

namespace bravik {
class DeviceList;
class SettingsStore;
}  // namespace bravik

namespace bravik::ui {

// Shows the dialog; on a choice adds the image to `devices` and returns its descriptor, else
// null. `settings` (may be null) holds the last image folder and filter (strLastDiscImagePath,
// strLastDiscImageFilter).
Ref<ImageInfo> chooseDiskImage(QWidget* parent, DeviceList& devices, SettingsStore* settings);

// A file-dialog filter of the resource texts ("description|*.a;*.b|...||") in Qt's form
// ("description (*.a *.b);;..."); "*.*" matches every name, as it does where those texts come from.
QString fileDialogFilter(const QString& resourceFilter);

}  // namespace bravik::ui
