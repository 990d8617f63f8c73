#pragma once
// The main window's save-partitions and load-partitions commands: a file dialog starting in the
// folder of the last partitions file (the documents folder the first time, the chosen folder is
// kept), then the device list's partitions file written or read, and the outcome told in a
// message box.
class QWidget;

namespace bravik {
class DeviceList;
class SettingsStore;
}  // namespace bravik

namespace bravik::ui {

// Writes the found partitions of every disk to a file the user names. False when the user
// cancelled or the file could not be written (told).
bool savePartitionsCommand(QWidget* window, const DeviceList& devices, SettingsStore& settings);

// Reads a partitions file the user picks into the disks present now and tells how many
// partitions it added (also after a read that failed part way, which is told first). Returns
// that number; 0 when the user cancelled.
unsigned loadPartitionsCommand(QWidget* window, DeviceList& devices, SettingsStore& settings);

}  // namespace bravik::ui
