#pragma once
// Saving and loading a session file (default extension "qst") for the scan controller's analysis:
// the layout is in SessionArchive.h. Both run while no worker runs; a front end runs them on a
// thread of their own while it shows its wait display (the tree is reached through its
// TreeWindow, which any thread may call).
#include <string>

#include "base/ResultCode.h"

namespace bravik {

class DeviceList;
class ScanController;

inline constexpr const char* kSessionExtension = "qst";

// Writes the controller's analysis to a new file at `path` (an existing file is replaced). Returns
// rc::NoDescriptorTarget when nothing is analysed, rc::NoDescriptor when the analysed volume is
// a whole disk, a part's code, or the file's Windows error number; a failed save leaves no file.
// The results count as saved only when the save succeeded: after a failure whoever offered to
// save before discarding them must not go on.
ResultCode saveSession(ScanController& controller, const std::string& path);

// Reads the session at `path`, finds its volume among `devices` (SessionVolume.h), makes the
// controller's analysers for it and restores the folders, the tree and the analyser's state; the
// main window is then told that a (deep) analysis result is available. Returns rc::Ok, the
// file's Windows error number, or the first failing step's code (what was restored until then
// stays). kSessionVolumeAbsent means the user has already been told why.
ResultCode loadSession(ScanController& controller, DeviceList& devices, const std::string& path);

// The message a front end shows for a failed save or load: the system's text for an operating
// system error, TextId::NotASessionFile for a damaged or foreign file (load only), else
// TextId::SessionNotSaved / SessionNotLoaded with the code.
std::string sessionFailureText(ResultCode code, bool loading);

}  // namespace bravik
