#pragma once
// The window's create-image commands. From the toolbar and the menu the user first chooses what
// to image in the drive dialog (its OK button reads "Create Image"), starting with the selected
// volume; from the volume header bar the selected volume is imaged. Then the save dialog asks
// for the file: it starts in the folder of the last disk image and remembers the chosen one, and
// the name selects the form (".cdsk" compressed, ".sdsk" split, else plain). A file on the drive
// being imaged is refused. While the image is written the modal progress dialog shows how far it
// got; its Cancel stops the writing, after which the user decides whether the partial image stays.
#include <QString>

#include <string>

#include "io/SourceInfo.h"

class QWidget;

namespace bravik {
class DeviceList;
class ScanController;
class SettingsStore;
}  // namespace bravik

namespace bravik::ui {

class DeviceListWatcher;

struct ImageCommandContext {
  QWidget* window;
  ScanController& controller;
  DeviceList& devices;
  SettingsStore& settings;
  DeviceListWatcher* watcher = nullptr;  // keeps the drive dialog's tree current (may be null)
};

// The toolbar's command: the drive dialog (preselecting `current`, may be null), then
// writeDiskImage for the choice.
void createDiskImage(const ImageCommandContext& context, const SourceInfo* current);
// Asks for the file and writes an image of `source` to it.
void writeDiskImage(const ImageCommandContext& context, const Ref<SourceInfo>& source);
// Writes an image of `source` to `path` (already chosen) with the progress dialog; false when it
// was refused or nothing complete was written.
bool writeDiskImageTo(const ImageCommandContext& context, const Ref<SourceInfo>& source, const std::string& path);
// The save dialog; the chosen path, or empty.
QString chooseImageTarget(QWidget* parent, SettingsStore& settings);

}  // namespace bravik::ui
