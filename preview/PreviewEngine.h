#pragma once
// The preview of the file that has the focus in the file list. A watch thread follows the focus
// (FocusWatch.h) and asks the main window, through MsgPreviewItem, to preview the item once the
// focus settles; the main window then opens a PreviewSource and calls preview(), which lets the
// plug-in (or, for OLE office documents, the program's office viewer) create a viewer inside the
// docked or the floating host. Hiding, showing and moving between hosts follow the GUI settings
// bPreviewVisible and bPreviewOutside (settingsChanged, on MsgPreviewRefresh).
//
// Threads: everything but setFocusedItem and requestRefresh runs on the user-interface thread;
// the watch thread only reads the focus and the flags and posts messages. Texts and state are
// changed under the engine's lock.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/settings/GuiStateStore.h"
#include "app/settings/SettingsStore.h"
#include "base/MainWindowSink.h"
#include "peekplug/PeekPlug.h"
#include "preview/PeekplugLibrary.h"
#include "preview/PreviewHost.h"

namespace bravik::preview {

// The extension asked for when the plug-in does not know a file's own and unknown files are
// shown as text.
inline constexpr const char* kUnknownExtension = "unkwn";
// The most of a viewer's description that is kept.
inline constexpr std::uint32_t kMaxInfo = 1023;

class PreviewEngine {
 public:
  // Makes the viewer for OLE office documents (Part of the program, not of the plug-in).
  using OfficeViewerMaker = std::function<std::unique_ptr<peekplug::Viewer>(PreviewEngine&)>;

  PreviewEngine(PeekplugLibrary& plugin, GuiStateStore& guiState, SettingsStore& settings);
  PreviewEngine(const PreviewEngine&) = delete;
  PreviewEngine& operator=(const PreviewEngine&) = delete;
  // Stops the watch thread, then closes the preview.
  virtual ~PreviewEngine();

  void setOfficeViewerMaker(OfficeViewerMaker maker) { officeViewerMaker_ = std::move(maker); }

  // Reads the visible and inside flags and starts the watch thread; false when it cannot start.
  bool start(MainWindowSink* mainWindow, PreviewHost* docked, PreviewHost* floating);
  // Previews `source` (the file `name`): see the implementation for the steps. False when
  // nothing is shown; the host then shows its no-preview or error text. Takes `source`.
  bool preview(const std::string& name, std::unique_ptr<peekplug::Source> source);
  // Clears the texts and the state and deletes the viewer.
  void close();
  // Closes the preview and shows that the file `name` could not be opened (`state`: the code).
  void showFailure(const std::string& name, std::uint32_t state);
  // The GUI settings changed: hides or shows the viewer, and moves its window into the other
  // host when the inside flag changed.
  void settingsChanged();
  // Asks the watch thread to preview the focused item again (the office viewer's button).
  virtual void requestRefresh();

  // The file list's focused file (0: a folder row or nothing); any thread.
  void setFocusedItem(std::uint64_t item) { focused_.store(item); }

  bool inside() const { return inside_; }
  bool visible() const { return visible_.load(); }
  std::uint32_t state() const;
  std::string title() const;
  std::string info() const;
  peekplug::Viewer* viewer() const { return viewer_.get(); }
  PreviewHost* currentHost() const { return inside_ ? docked_ : floating_; }
  bool watching() const { return !stopped_.load(); }

 private:
  void watch();
  void setTitle(const std::string& title);
  void setInfo(const std::string& info);
  void setState(std::uint32_t state);
  // Moves the viewer's window into the current host and fits it to its client area.
  void placeViewer();

  PeekplugLibrary& plugin_;
  GuiStateStore& guiState_;
  SettingsStore& settings_;
  OfficeViewerMaker officeViewerMaker_;

  mutable std::mutex lock_;
  MainWindowSink* mainWindow_ = nullptr;
  bool inside_ = true;
  PreviewHost* docked_ = nullptr;
  PreviewHost* floating_ = nullptr;
  std::atomic<bool> visible_{true};
  std::unique_ptr<peekplug::Viewer> viewer_;
  std::uint32_t state_ = 0;
  std::string title_;
  std::string info_;
  std::atomic<std::uint64_t> focused_{0};
  std::thread thread_;
  std::mutex wakeLock_;
  std::condition_variable wake_;
  std::atomic<bool> stopRequest_{false};
  std::atomic<bool> stopped_{true};
  std::atomic<bool> refreshRequest_{false};
};

// Whether the first bytes of a file are those of an OLE compound file: D0 CF 11 E0 A1 B1 1A E1
// followed by a zero 32-bit value.
bool isOleCompound(const unsigned char* head, std::size_t length);
// Whether they start an RTF document ("{\rt" or "{\RT").
bool isRtf(const unsigned char* head, std::size_t length);
// The extension of `name` without the dot; empty when it has none.
std::string extensionOf(const std::string& name);

}  // namespace bravik::preview
