#pragma once
// The main window as the workers reach it: numbered messages, either sent (the caller waits
// until the window has handled the message) or posted (queued). Messages keep their order.
#include <cstdint>

namespace bravik {

enum MainWindowMessage : std::uint32_t {
  MsgFolderSelected = 2034,   // w: folder tree item; the file list shows that folder
  MsgFolderChanged = 2035,    // w: folder tree item, l: entry or 0; the list refreshes that folder
  MsgSubfolderMarked = 2036,  // w: shown folder item, l: child folder item now marked
  MsgRecoveryStatus = 2037,   // w: file name or 0
  MsgCloseWait = 2044,        // to a search wait dialog: the search ended
  MsgAnalysisDone = 2054,     // w: 0 after analysis, 1 after deep analysis
  MsgStartupActions = 2055,   // posted once after the window is created
  MsgPreviewRefresh = 2056,
  MsgPreviewItem = 2057,      // w: 0 to clear, else show the list's current item
  MsgFocusList = 2058,
  MsgBusy = 2059,             // w: 1 begin, 0 end
  MsgBalloon = 2060,          // w: balloon id, l: point or 0 (posted)
};

class MainWindowSink {
 public:
  virtual ~MainWindowSink() = default;
  // Delivers the message and returns once the window has handled it.
  virtual std::intptr_t send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
  // Queues the message.
  virtual void post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

}  // namespace bravik
