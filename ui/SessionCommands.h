#pragma once
// The main window's save-session and load-session commands: a file dialog starting in the last
// session folder (strLastStatePath, else the documents folder), then the session file's save or
// load on a thread of its own under the wait dialog, and a failure told in a message box.
#include <QString>

#include <functional>

class QWidget;

namespace bravik {
class DeviceList;
class ScanController;
class SettingsStore;
}  // namespace bravik

namespace bravik::ui {

struct SessionCommandContext {
  QWidget* window = nullptr;
  ScanController* controller = nullptr;
  DeviceList* devices = nullptr;
  SettingsStore* settings = nullptr;
  // Empties the views before a session replaces what they show.
  std::function<void()> clearViews;
};

// Save session: false when the user cancelled the dialog or the save failed (told).
bool saveSessionCommand(const SessionCommandContext& context);
// Load session: first the offer to save the current results (Cancel ends the command). False when
// the user cancelled or the load failed (told, unless the user was told already that the
// session's volume is missing); a partly loaded session stays on show.
bool loadSessionCommand(const SessionCommandContext& context);

}  // namespace bravik::ui
