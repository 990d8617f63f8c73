#pragma once
// Saving and loading a session file (default extension "qst") for the scan controller's analysis:
// the layout is in SessionArchive.h. Both run while no worker runs; a front end runs them on a
// thread of their own while it shows its wait display (the tree is reached through its
// TreeWindow, which any thread may call).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/ResultCode.h"

namespace bravik {

class DeviceList;
class ScanController;

inline constexpr const char* kSessionExtension = "qst";

// Writes the controller's analysis to a new file at `path` (an existing file is replaced). Returns
// rc::NoDescriptorTarget when nothing is analysed, rc::NoDescriptor when the analysed volume is
// a whole disk, a part's code, or the file's Windows error number; a failed save leaves no file.
// Changes nothing in the controller, so it may run on a thread of its own.
ResultCode writeSessionFile(ScanController& controller, const std::string& path);
// writeSessionFile, after which the results count as saved when it succeeded (after a failure
// whoever offered to save before discarding them must not go on).
ResultCode saveSession(ScanController& controller, const std::string& path);

// A session read and matched, waiting to be restored: the file's bytes and where its folders
// begin.
struct OpenedSession {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  std::size_t restoreFrom = 0;
};
// The first half of a load, on the thread that owns the controller: reads the session at `path`,
// finds its volume among `devices` (SessionVolume.h), empties the tree and makes the controller's
// analysers for the volume. Returns rc::Ok, the file's Windows error number, or the failing
// step's code; kSessionVolumeAbsent means the user has already been told why.
ResultCode openSession(ScanController& controller, DeviceList& devices, const std::string& path,
                       OpenedSession& opened);
// The second half, which may run on a thread of its own: restores the folders, the tree and the
// analyser's state, then tells the main window that a (deep) analysis result is available. What
// was restored before a failure stays.
ResultCode restoreOpenedSession(ScanController& controller, const OpenedSession& opened);
// Both halves, after which the results count as saved (they are what the file holds).
ResultCode loadSession(ScanController& controller, DeviceList& devices, const std::string& path);

// The message a front end shows for a failed save or load: the system's text for an operating
// system error, TextId::NotASessionFile for a damaged or foreign file (load only), else
// TextId::SessionNotSaved / SessionNotLoaded with the code.
std::string sessionFailureText(ResultCode code, bool loading);

}  // namespace bravik
