#pragma once
// The main window's preview: the docked host under the file list, the floating tool window, and
// the engine that follows the list's focus. The main window hands it the list's focus changes,
// the messages 2056 and 2057, and the two preview commands; it opens each focused file's content
// through a fresh analyser of the selected volume.
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/settings/GuiStateStore.h"
#include "app/settings/SettingsStore.h"
#include "base/MainWindowSink.h"
#include "fs/FolderMap.h"
#include "fs/TreeLock.h"
#include "io/SourceInfo.h"
#include "preview/CPreviewHostWnd.h"
#include "preview/PreviewEngine.h"

class QAction;
class QSplitter;

namespace bravik::ui {

struct PreviewContext {
  QWidget* mainWindow = nullptr;
  MainWindowSink* sink = nullptr;
  GuiStateStore* guiState = nullptr;
  SettingsStore* settings = nullptr;
  FolderMap* folders = nullptr;
  TreeLock* treeLock = nullptr;
  std::function<SourceInfo*()> volume;
};

class PreviewPane : public QObject {
 public:
  // Makes the docked host as row 1 of `rightSplitter` and the floating window; starts the engine.
  PreviewPane(const PreviewContext& context, QSplitter* rightSplitter, QRect defaultWindow);
  ~PreviewPane() override;

  // The file list's focused file (0, 0: none).
  void focusChanged(std::uint32_t folderId, std::uint32_t fileId);
  // 2057: preview the focused file, or close the preview.
  void previewItem(bool show);
  // 2056: the settings changed; the hosts follow.
  void settingsChanged();
  // Commands 32829 and 32830.
  void toggleVisible();
  void toggleInside();
  void updateActions(QAction* show, QAction* inside) const;
  // Stores the floating window's placement and, while the pane is shown, the list's height.
  void saveState();

  preview::PreviewEngine& engine() { return *engine_; }
  preview::CPreviewHostWnd* dockedHost() const { return docked_; }
  preview::CPreviewHostWnd* floatingHost() const { return floating_; }

 private:
  void layoutHosts();

  PreviewContext context_;
  QSplitter* rightSplitter_ = nullptr;
  preview::CPreviewHostWnd* docked_ = nullptr;
  preview::CPreviewHostWnd* floating_ = nullptr;
  std::unique_ptr<preview::PreviewEngine> engine_;
  std::uint32_t folderId_ = 0;
  std::uint32_t fileId_ = 0;
};

}  // namespace bravik::ui
