/*
 * Builds and drives the preview: a docked host added to the right splitter, a floating host
 * parented to the main window, and one preview engine started with both. Two guiState flags,
 * visible and outside, decide which host shows; the toggles only flip a flag and send
 * MsgPreviewRefresh, while layoutHosts applies the flags in the constructor and in
 * settingsChanged. focusChanged stores the focused ids that previewItem later looks up.
 * previewItem copies the file's location, name and size under the shared tree lock, then opens a
 * source on the volume. saveState writes the floating geometry and the docked list height back to
 * guiState.
 */
#include "ui/PreviewPane.h"

#include <QAction>
#include <QSplitter>

#include "fs/FileItem.h"
#include "fs/FolderItem.h"
#include "preview/OfficeViewer.h"
#include "preview/PeekplugLibrary.h"
#include "preview/PreviewSource.h"

namespace bravik::ui {

namespace {
// Flags for the plug-in: fit images to the window, wrap text.
constexpr std::uint32_t kViewFlags = 3;
}  // namespace

PreviewPane::PreviewPane(const PreviewContext& context, QSplitter* rightSplitter, QRect defaultWindow)
    : context_(context), rightSplitter_(rightSplitter) {
  docked_ = new preview::CPreviewHostWnd(false, rightSplitter);
  rightSplitter->addWidget(docked_);
  floating_ = new preview::CPreviewHostWnd(true, context.mainWindow);
  // The stored placement is used only when its length field equals the record size and it spans a
  // positive width and height. Its right and bottom lie one past the last pixel, hence the minus
  // one for QRect's inclusive corners.
  const WindowPlacementRecord placement = context.guiState->cpdPreviewWP();
  if (placement.length == WindowPlacementRecord::kSize && placement.right > placement.left &&
      placement.bottom > placement.top) {
    floating_->setGeometry(QRect(QPoint(placement.left, placement.top), QPoint(placement.right - 1, placement.bottom - 1)));
  } else {
    // With no usable placement the floating window gets a third of the default window, to its
    // right. Example: a default of 0,0 900x600 gives x = 0 + 50 + 600 = 650, y = 80, size 300x200.
    floating_->setGeometry(defaultWindow.x() + 50 + 2 * (defaultWindow.width() / 3), defaultWindow.y() + 80,
                           defaultWindow.width() / 3, defaultWindow.height() / 3);
  }
  for (preview::CPreviewHostWnd* host : {docked_, floating_}) {
    connect(host, &preview::CPreviewHostWnd::toggleInsideRequested, this, &PreviewPane::toggleInside);
    // A hide request toggles only while the preview is shown, so it never turns a hidden preview
    // on.
    connect(host, &preview::CPreviewHostWnd::hideRequested, this, [this] {
      if (context_.guiState->bPreviewVisible()) toggleVisible();
    });
  }
  preview::PeekplugLibrary& plugin = preview::PeekplugLibrary::instance();
  engine_ = std::make_unique<preview::PreviewEngine>(plugin, *context.guiState, *context.settings);
  plugin.setViewFlags(kViewFlags);
  SettingsStore* settings = context.settings;
  // The lambda captures the settings pointer rather than the context, so every viewer the engine
  // makes reads that same SettingsStore, which must stay valid while the engine lives.
  engine_->setOfficeViewerMaker([settings](preview::PreviewEngine& owner) -> std::unique_ptr<peekplug::Viewer> {
    return std::make_unique<preview::OfficeViewer>(owner, *settings);
  });
  engine_->start(context.sink, docked_, floating_);
  // A stored height of 0 leaves the splitter's own sizes. Otherwise both rows are asked for that
  // height.
  const int listHeight = static_cast<int>(context.guiState->dwSplitterHeight());
  if (listHeight > 0) rightSplitter->setSizes({listHeight, listHeight});
  layoutHosts();
}

// The engine (and its viewer) goes before the hosts the viewer lives in.
PreviewPane::~PreviewPane() { engine_.reset(); }

void PreviewPane::layoutHosts() {
  const bool visible = context_.guiState->bPreviewVisible();
  const bool outside = context_.guiState->bPreviewOutside();
  docked_->setVisible(visible && !outside);
  floating_->setVisible(visible && outside);
}

void PreviewPane::focusChanged(std::uint32_t folderId, std::uint32_t fileId) {
  folderId_ = folderId;
  fileId_ = fileId;
  const bool none = folderId == 0 && fileId == 0;
  // The folder id goes in the high 32 bits and the file id in the low 32 bits, plus one, so that a
  // focused pair does not yield 0, which means nothing is focused. Example: folder 1, file 2 gives
  // 0x100000002 + 1 = 0x100000003.
  engine_->setFocusedItem(none ? 0 : (static_cast<std::uint64_t>(folderId) << 32 | fileId) + 1);
}

void PreviewPane::previewItem(bool show) {
  // Asking to hide, or having nothing focused, closes the engine's preview.
  if (!show || (folderId_ == 0 && fileId_ == 0)) {
    engine_->close();
    return;
  }
  DataLocation location;
  std::string name;
  std::uint64_t size = 0;
  {
    // The folder is found before the lock is taken. The file's fields are copied inside the
    // braces, so the lock is already released when the source is opened and handed to the engine.
    Ref<FolderItem> folder = context_.folders->find(folderId_);
    if (!folder) return engine_->close();
    SharedTreeLock hold(*context_.treeLock);
    const FileItem* file = folder->findFile(fileId_);
    if (!file) return engine_->close();
    location = file->location;
    name = file->name;
    size = file->size;
  }
  std::unique_ptr<preview::PreviewSource> source;
  // When no volume callback is set, open receives a null volume.
  const ResultCode opened = preview::PreviewSource::open(context_.volume ? context_.volume() : nullptr, location,
                                                          static_cast<std::int64_t>(size), source);
  // When the source cannot be opened, the engine shows the file's name with the code instead of a
  // preview.
  if (opened != rc::Ok) {
    engine_->showFailure(name, opened);
    return;
  }
  engine_->preview(name, std::move(source));
}

void PreviewPane::settingsChanged() {
  engine_->settingsChanged();
  layoutHosts();
}

void PreviewPane::toggleVisible() {
  context_.guiState->setBPreviewVisible(!context_.guiState->bPreviewVisible());
  context_.sink->send(MsgPreviewRefresh{});
}

void PreviewPane::toggleInside() {
  context_.guiState->setBPreviewOutside(!context_.guiState->bPreviewOutside());
  context_.sink->send(MsgPreviewRefresh{});
}

void PreviewPane::updateActions(QAction* show, QAction* inside) const {
  const bool bound = preview::PeekplugLibrary::instance().bound();
  show->setEnabled(bound);
  inside->setEnabled(bound);
  show->setChecked(context_.guiState->bPreviewVisible());
  inside->setChecked(!context_.guiState->bPreviewOutside());
}

void PreviewPane::saveState() {
  WindowPlacementRecord placement;
  placement.length = WindowPlacementRecord::kSize;
  placement.showCmd = 1;
  const QRect rect = floating_->geometry();
  placement.left = rect.left();
  placement.top = rect.top();
  // Right and bottom are stored one past QRect's inclusive edges, the inverse of the constructor's
  // minus one.
  placement.right = rect.right() + 1;
  placement.bottom = rect.bottom() + 1;
  context_.guiState->setCpdPreviewWP(placement);
  const QList<int> sizes = rightSplitter_->sizes();
  // The height is stored only while the docked host is visible and its row is larger than 0, so a
  // hidden or collapsed pane keeps the last stored height.
  if (docked_->isVisible() && !sizes.isEmpty() && sizes[0] > 0)
    context_.guiState->setDwSplitterHeight(static_cast<std::uint32_t>(sizes[0]));
}

}  // namespace bravik::ui
