/*
 * Runs the main window: it builds the header bar, folder tree, hint panel, file list and preview
 * pane, wires their signals, and hands analysis, deep analysis and recovery to a ScanController
 * that shares the tree model, folder table, tree lock and progress bars with it. Code that is not
 * on the UI thread reaches the window through send or post, and handleMessage uses std::visit to
 * route each message type to a pane or handler. Menu, toolbar and pane commands all go through
 * runCommand, which drops disabled actions and then refreshes every action's state; a 200 ms timer
 * refreshes them as well. Opening a source runs selectDrive or openDiskImage, then imageVolume,
 * openVolume and startAnalysis, and each step asks first whether to save the current session.
 */
#include "ui/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QStandardPaths>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "services/ResourceLibrary.h"
#include "services/ShowResultCode.h"
#include "services/TextIds.h"
#include "app/SupportMailUrl.h"
#include "app/VolumeOpening.h"
#include "base/TextFormat.h"
#include "fs/AnalyzerFactory.h"
#include "io/SectorSource.h"
#include "signatures/ProgramSignatureLibrary.h"
#include "ui/AboutDialog.h"
#include "ui/BalloonHint.h"
#include "ui/BusyStatusBar.h"
#include "ui/CFilesListView.h"
#include "ui/CFilesTreeView.h"
#include "ui/CommandIds.h"
#include "ui/DeepAnalysisOptionsDialog.h"
#include "ui/MainCommands.h"
#include "ui/DeviceListWatcher.h"
#include "ui/DiskImageChooser.h"
#include "ui/DiskImageCreation.h"
#include "ui/DriveDialog.h"
#include "ui/HintPanel.h"
#include "ui/OptionsDialog.h"
#include "ui/PartitionsFileCommands.h"
#include "ui/PreviewPane.h"
#include "ui/RecoverDialog.h"
#include "ui/RootRestart.h"
#include "ui/SectorViewerOpening.h"
#include "ui/SupportMail.h"
#include "ui/TipsDialog.h"
#include "ui/UiThread.h"
#include "ui/ViewerList.h"
#include "ui/VolumeHeaderBar.h"
#include "ui/WindowGeometry.h"

namespace bravik::ui {

namespace {

// Period of the timer that re-evaluates which commands are enabled.
constexpr int kCommandRefreshMs = 200;
// Upper bound on the entries goToLostFiles pops, so the search stops after 1,048,576 steps however
// large the tree is.
constexpr int kMaxTreeWalk = 1 << 20;

// One call operator per message type, for std::visit.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

// Turns a resource text id into a QString for titles, menu entries and status texts.
QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

}  // namespace

CMainFrame::CMainFrame(ApplicationContext& app, QWidget* parent)
    : QMainWindow(parent), app_(app), prompter_(this) {
  setWindowTitle(text(TextId::ProgramName));
  setPrompter(&prompter_);
  // The panes must exist before the code below reads tree_->model() and list_, and before
  // updateCommands touches preview_.
  createPanes();
  status_ = new BusyStatusBar(this);
  setStatusBar(status_);
  // The status-text sink has no bar of its own and writes each text it gets straight into the
  // status bar.
  statusText_ = std::make_unique<BarProgress>(nullptr, [this](const QString& shown) { status_->setText(shown); });
  // Both bars tell the share done and the time left beside the status text, the way the command
  // line does.
  const auto showProgress = [this](const QString& shown) { status_->setProgressText(shown); };
  // Analysis uses bar 0 and recovery uses bar 1, so both can show progress at the same time.
  analysisBar_ = std::make_unique<BarProgress>(status_->bar(0), nullptr, showProgress);
  recoveryBar_ = std::make_unique<BarProgress>(status_->bar(1), nullptr, showProgress);

  // Every field points at a member of this window or of app_, so these objects have to stay alive
  // while controller_ can use them; the destructor shuts the controller down before anything else.
  ScanSharedObjects shared;
  shared.settings = &app_.settings;
  shared.mainWindow = this;
  shared.folders = &folders_;
  shared.treeLock = &treeLock_;
  shared.tree = &tree_->model();
  shared.currentItem = &currentItem_;
  shared.status = statusText_.get();
  shared.progress = analysisBar_.get();
  shared.waiter = &waiter_;
  controller_ = std::make_unique<ScanController>(shared);
  // The controller's mount-point check is answered by the device list for the given drive letter,
  // together with the bShowMountPointPrompt setting.
  controller_->setMountPointCheck([this](char letter) {
    return devices_.CheckMountPoints(letter, app_.settings.bShowMountPointPrompt());
  });
  // The controller saves a session through the same command the menu uses.
  controller_->setSaveSession([this] { saveSessionCommand(sessionCommandContext()); });

  // The list reads the same tree model, folder table and lock as the controller, and it gets the
  // chance of recovery and the running flag through lambdas, so each call sees the current values.
  ListContext context;
  context.tree = &tree_->model();
  context.folders = &folders_;
  context.treeLock = &treeLock_;
  context.guiState = &app_.guiState;
  context.computeChance = [this](std::uint32_t folder, std::uint32_t file) {
    return controller_->computeProbability(folder, file);
  };
  context.recoveryRunning = [this] { return controller_->recoveryRunning().load(); };
  context.infoMode = app_.flags.info;
  list_->bind(context);
  // Filter and name search work on the same set of views; the filter also reports its status text
  // through the controller.
  const ListingViews listing{this, &app_.settings, tree_, list_, &folders_, &treeLock_};
  filter_ = std::make_unique<FilterCommand>(
      listing, [this](const std::string& text) { controller_->setStatusText(text); });
  search_ = std::make_unique<NameSearchCommand>(listing);

  // Each action calls runCommand with its id, so menu, toolbar and keyboard go through the same
  // enabled check.
  actions_ = createCommandActions(*this, [this](std::uint32_t command) { runCommand(command); });
  // Checkable, so that updateCommands can show whether the filter is active.
  actions_[CmdAdvancedFilter]->setCheckable(true);
  createMenus(*this, actions_);
  createToolBar(*this, actions_);
  balloon_ = new BalloonHint(app_.settings, this);
  balloon_->attach(hints_, TextId::HintBalloon);

  // Building the device list can take a while, so the wait cursor is shown only for that call.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  devices_.Build();
  QApplication::restoreOverrideCursor();
  // The watcher is created after Build, so it starts from a filled device list.
  deviceWatcher_ = new DeviceListWatcher(devices_, this);

  restoreGeometry();
  // Dialogs of this window open centred on it, whatever size it has now.
  qApp->installEventFilter(this);
  commandTimer_ = new QTimer(this);
  connect(commandTimer_, &QTimer::timeout, this, &CMainFrame::updateCommands);
  commandTimer_->start(kCommandRefreshMs);
  // Runs once now so the actions are right before the first timer tick.
  updateCommands();
  // Posted rather than handled here, so the startup image or the drive dialog opens from the event
  // loop after the constructor has returned.
  post(MsgStartupActions{});
}

// The controller is shut down before its analysers are released, and the prompter set in the
// constructor is reset to null so that it no longer refers to this window's prompter_.
CMainFrame::~CMainFrame() {
  controller_->shutdown();
  controller_->releaseAnalysers();
  setPrompter(nullptr);
}

// The message is captured by reference, so this relies on runOnUi finishing the call before it
// returns.
void CMainFrame::send(const MainWindowMessage& message) {
  runOnUi(this, [&] { handleMessage(message); });
}

// The message is copied into the queued lambda, so the caller's message may go away before it is
// handled.
void CMainFrame::post(const MainWindowMessage& message) {
  postToUi(this, [this, message] { handleMessage(message); });
}

// Each message type has its own handler; any type without one falls into the empty generic handler
// at the end.
void CMainFrame::handleMessage(const MainWindowMessage& message) {
  std::visit(Overloaded{
                 [this](const MsgFolderSelected& m) {
                   // currentItem_ is the same atomic the controller got in ScanSharedObjects, so
                   // it is stored before the list is refilled.
                   currentItem_.store(m.folder);
                   list_->showFolder(m.folder, 0);
                 },
                 [this](const MsgFolderChanged& m) {
                   // Only the folder on show is refreshed; another folder is read when selected.
                   if (m.folder != 0 && m.folder == list_->shownFolder()) list_->showFolder(m.folder, m.added);
                 },
                 [this](const MsgSubfolderMarked& m) { list_->updateSubfolderIcon(m.shown, m.child); },
                 [this](const MsgRecoveryStatus& m) { onRecoveryStatus(m); },
                 [this](const MsgAnalysisDone& m) { onAnalysisDone(m.deep); },
                 [this](const MsgStartupActions&) {
                   // A startup image takes the place of the tips and the drive dialog.
                   if (!startupImage_.empty()) {
                     openStartupImage();
                     return;
                   }
                   // Both commands open modal dialogs, so the tips are closed before the drive
                   // dialog appears.
                   if (app_.settings.bShowTips()) runCommand(CmdTips);
                   runCommand(CmdSelectDrive);
                 },
                 [this](const MsgFocusList&) {
                   // Raising and activating first lets the focus actually land in the list when
                   // the window was in the background.
                   raise();
                   activateWindow();
                   list_->setFocus();
                 },
                 [this](const MsgBusy& m) { onBusy(m.begin); },
                 [this](const MsgBalloon& m) { showBalloon(m); },
                 [this](const MsgPreviewRefresh&) { preview_->settingsChanged(); },
                 [this](const MsgPreviewItem& m) { preview_->previewItem(m.show); },
                 [](const auto&) {},  // messages of the preview and of the search dialogs
             },
             message);
}

// Lays out the header above a horizontal splitter, with the tree over the hint panel on the left
// and the list on the right; the preview pane later adds itself into rightSplitter_ below the
// list.
void CMainFrame::createPanes() {
  header_ = new VolumeHeaderBar(this);
  // canWriteImage is checked again at click time, since the state may have changed after the
  // button was enabled.
  connect(header_, &VolumeHeaderBar::createImageRequested, this, [this] {
    if (controller_->canWriteImage()) writeDiskImage(imageCommandContext(), volume_);
    updateCommands();
  });
  auto* left = new QWidget(this);
  tree_ = new CFilesTreeView(left);
  hints_ = new HintPanel(left);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(0);
  // Stretch 1 gives the tree all spare height, while the hint panel keeps its own size.
  leftLayout->addWidget(tree_, 1);
  leftLayout->addWidget(hints_);
  list_ = new CFilesListView(this);

  mainSplitter_ = new QSplitter(Qt::Horizontal, this);
  mainSplitter_->setObjectName("mainSplitter");
  mainSplitter_->addWidget(left);
  // The right pane: the file list above the docked preview.
  rightSplitter_ = new QSplitter(Qt::Vertical, this);
  rightSplitter_->setObjectName("rightSplitter");
  rightSplitter_->addWidget(list_);
  // Neither the list nor the preview can be dragged down to nothing.
  rightSplitter_->setChildrenCollapsible(false);
  mainSplitter_->addWidget(rightSplitter_);
  mainSplitter_->setChildrenCollapsible(false);
  // The folder tree keeps the width the user gave it; a larger window (maximised at start, or
  // by the user) widens the file list only.
  mainSplitter_->setStretchFactor(0, 0);
  mainSplitter_->setStretchFactor(1, 1);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header_);
  layout->addWidget(mainSplitter_, 1);
  setCentralWidget(central);

  // The tree signal already arrives on the UI thread, so it calls handleMessage directly instead
  // of posting.
  connect(tree_, &CFilesTreeView::folderSelected, this,
          [this](TreeItem item) { handleMessage(MsgFolderSelected{item}); });
  connect(tree_, &CFilesTreeView::contextMenuWanted, this, &CMainFrame::showTreeMenu);
  // The tree's own selection report then shows the activated folder in the list.
  connect(list_, &CFilesListView::folderActivated, this, [this](TreeItem item) { tree_->selectItem(item); });
  connect(list_, &CFilesListView::recoverRequested, this, [this] { recover(false); });
  connect(list_, &CFilesListView::logFileInfoRequested, this, &CMainFrame::logFileInfo);
  connect(header_, &VolumeHeaderBar::sectorViewerRequested, this, [this] { openVolumeViewer(&app_, volume_.get()); });
  connect(list_, &CFilesListView::sectorViewerRequested, this, [this](std::uint32_t folder, std::uint32_t file) {
    // The viewer gets the tree path of the folder that is current in the tree, built by itemPath.
    openFileViewer(&app_, volume_.get(), folders_, treeLock_, folder, file, tree_->itemPath(tree_->currentFolder()));
  });
  // primaryScreen can be null; an empty QSize then goes to defaultWindowRect.
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The volume is given through a lambda, so the preview always reads whatever volume_ holds at
  // the moment.
  preview_ = std::make_unique<PreviewPane>(
      PreviewContext{this, this, &app_.guiState, &app_.settings, &folders_, &treeLock_, [this] { return volume_.get(); }},
      rightSplitter_, defaultWindowRect(screen ? screen->size() : QSize()));
  connect(list_, &CFilesListView::focusedFileChanged, this,
          [this](std::uint32_t folder, std::uint32_t file) { preview_->focusChanged(folder, file); });
  connect(hints_, &HintPanel::deepAnalysisRequested, this, [this] { runCommand(CmdDeepAnalysis); });
  connect(hints_, &HintPanel::lostFilesRequested, this, [this] { runCommand(CmdGoToLostFiles); });
  // Once the hint panel has slid in, the balloon is posted at the panel's balloon point in global
  // coordinates.
  connect(hints_, &HintPanel::slidIn, this, [this] {
    const QPoint at = hints_->mapToGlobal(hints_->balloonPoint());
    post(MsgBalloon{TextId::HintBalloon, MsgBalloon::Point{at.x(), at.y()}});
  });
}

// A saved placement is used only when its length equals kSize and its rectangle is not empty;
// stored right and bottom are exclusive, hence the -1: left 100 and right 900 give a QRect 800
// pixels wide.
void CMainFrame::restoreGeometry() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  QRect rect = defaultWindowRect(screen ? screen->size() : QSize());
  const WindowPlacementRecord placement = app_.guiState.cpdWP();
  if (placement.length == WindowPlacementRecord::kSize && placement.right > placement.left &&
      placement.bottom > placement.top) {
    rect = QRect(QPoint(placement.left, placement.top), QPoint(placement.right - 1, placement.bottom - 1));
  }
  setGeometry(rect);
  // On first use the tree gets a third of the window: a window 1200 wide gives a splitter width of
  // 400.
  if (app_.guiState.dwSplitterWidth() == 0)
    app_.guiState.setDwSplitterWidth(static_cast<std::uint32_t>(rect.width() / 3));
  // Likewise the saved splitter height defaults to half the window height.
  if (app_.guiState.dwSplitterHeight() == 0)
    app_.guiState.setDwSplitterHeight(static_cast<std::uint32_t>(rect.height() / 2));
  const int leftWidth = static_cast<int>(app_.guiState.dwSplitterWidth());
  // The list gets the rest of the width, and at least 1 pixel.
  mainSplitter_->setSizes({leftWidth, std::max(1, rect.width() - leftWidth)});
}

// Writes what restoreGeometry reads back: normalGeometry keeps the restored size of a maximised
// window, and +1 turns Qt's inclusive right and bottom into exclusive edges.
void CMainFrame::saveWindowState() {
  const QList<int> sizes = mainSplitter_->sizes();
  if (!sizes.isEmpty()) app_.guiState.setDwSplitterWidth(static_cast<std::uint32_t>(sizes[0]));
  WindowPlacementRecord placement;
  placement.length = WindowPlacementRecord::kSize;
  // 3 is stored for maximised and 1 otherwise; showEvent maximises the window when it reads 3.
  placement.showCmd = isMaximized() ? 3 : 1;
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  placement.left = normal.left();
  placement.top = normal.top();
  placement.right = normal.right() + 1;
  placement.bottom = normal.bottom() + 1;
  app_.guiState.setCpdWP(placement);
  list_->saveColumns();
  preview_->saveState();
}

// Installed on the whole application, so it sees every Show event. Only top-level dialogs whose
// parent belongs to this window are centred, and only while this window is visible: a frame
// centred on (600,400) and a 300x200 dialog give a top-left corner of (450,300). The event is
// always passed on.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog && dialog->isWindow() && dialog->parentWidget() && dialog->parentWidget()->window() == this &&
        isVisible()) {
      const QRect area = frameGeometry();
      dialog->move(area.center() - QPoint(dialog->frameGeometry().width() / 2, dialog->frameGeometry().height() / 2));
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first showing looks at the saved state.
  if (!firstShow_) return;
  firstShow_ = false;
  // A window saved maximised opens maximised once; later showings keep the user's state.
  if (app_.guiState.cpdWP().length == WindowPlacementRecord::kSize && app_.guiState.cpdWP().showCmd == 3)
    QTimer::singleShot(0, this, &QWidget::showMaximized);
}

// A running analysis, or a recovery that is not already stopping, keeps the window open; a
// recovery being stopped does not. Then Cancel in the save-session prompt keeps it open too, and
// only after that are the state saved, the controller shut down and the viewers closed.
void CMainFrame::closeEvent(QCloseEvent* event) {
  const bool recovering = controller_->recoveryRunning().load() && !controller_->recoveryStop().load();
  if (controller_->workerRunning() || recovering) {
    prompter().messageBox(resourceText(TextId::CannotCloseWhileBusy), resourceText(TextId::ProgramName),
                          MessageIcon::Warning, MessageButtons::Ok);
    event->ignore();
    return;
  }
  if (controller_->askSaveSession() == PromptAnswer::Cancel) {
    event->ignore();
    return;
  }
  saveWindowState();
  controller_->shutdown();
  ViewerList::instance().CloseAllViewers();
  event->accept();
}

// A disabled action blocks its command, but a command id with no action is not blocked and still
// reaches the switch.
void CMainFrame::runCommand(std::uint32_t command) {
  QAction* act = action(command);
  if (act && !act->isEnabled()) return;
  switch (command) {
    case CmdAnalyse: startAnalysis(); break;
    case CmdStop: controller_->stop(); break;
    case CmdDeepAnalysis: deepAnalysis(); break;
    case CmdAdvancedFilter: filter_->run(); break;
    case CmdSearchByName: search_->search(); break;
    case CmdFindNext: search_->findNext(); break;
    case CmdGoToLostFiles: goToLostFiles(); break;
    case CmdSelectDrive: selectDrive(false); break;
    case CmdSearchPartitions: selectDrive(true); break;
    case CmdOpenDiskImage: openDiskImage(); break;
    case CmdSaveSession: saveSessionCommand(sessionCommandContext()); break;
    case CmdLoadSession: loadSession(); break;
    case CmdSavePartitions: savePartitionsCommand(this, devices_, app_.settings); break;
    case CmdLoadPartitions:
      // The drive dialog then offers the partitions the file added.
      if (loadPartitionsCommand(this, devices_, app_.settings) > 0) runCommand(CmdSelectDrive);
      break;
    case CmdCreateDiskImage: createDiskImage(imageCommandContext(), volume_.get()); break;
    case CmdRecover: recover(recoverFromTree()); break;
    case CmdShowPreview: preview_->toggleVisible(); break;
    case CmdPreviewInside: preview_->toggleInside(); break;
    case CmdFocusTree: tree_->setFocus(); break;
    case CmdFocusList: list_->setFocus(); break;
    case CmdOptions: {
      OptionsDialog dialog(app_.settings, this);
      dialog.exec();
      break;
    }
    case CmdTips: {
      TipsDialog dialog(app_.settings, app_.programDirectory, this);
      dialog.exec();
      break;
    }
    case CmdWebPage:
      if (!openWebPage()) tellNoProgram(TextId::NoWebBrowser, resourceText(TextId::WebAddress));
      break;
    case CmdSupportMail:
      if (!openSupportMail()) tellNoProgram(TextId::NoMailProgram, kSupportAddress);
      break;
    case CmdAbout: {
      AboutDialog dialog(this);
      dialog.exec();
      break;
    }
    case CmdExit: close(); break;
    default: break;
  }
  // Every command, run or not, ends by refreshing the state of all actions.
  updateCommands();
}

// Returns null for a command id that has no action.
QAction* CMainFrame::action(std::uint32_t command) const {
  const auto found = actions_.find(command);
  return found == actions_.end() ? nullptr : found->second;
}

// Called by the timer, after every command and after busy changes; it enables each action from the
// controller's current state.
void CMainFrame::updateCommands() {
  const bool recovering = controller_->recoveryRunning().load();
  // canAnalyse is told whether a volume is open at all.
  actions_[CmdAnalyse]->setEnabled(controller_->canAnalyse(static_cast<bool>(volume_)));
  actions_[CmdStop]->setEnabled(controller_->canStop());
  actions_[CmdDeepAnalysis]->setEnabled(controller_->canDeepAnalyse());
  actions_[CmdSelectDrive]->setEnabled(controller_->canSelectDrive());
  actions_[CmdSearchPartitions]->setEnabled(controller_->canSelectDrive());
  actions_[CmdOpenDiskImage]->setEnabled(controller_->canOpenDrive());
  // A session keeps a volume, an image or a partition; never a whole disk.
  const SourceInfo* analysed = controller_->volume();
  actions_[CmdSaveSession]->setEnabled(controller_->canSaveSession() && analysed &&
                                       analysed->Kind() != SourceKind::Disk);
  actions_[CmdLoadSession]->setEnabled(controller_->canLoadSession());
  // Loading and saving partitions need both the analysis worker and any recovery to be idle.
  const bool idle = !controller_->workerRunning() && !recovering;
  actions_[CmdSavePartitions]->setEnabled(idle && devices_.HasFoundPartitions());
  actions_[CmdLoadPartitions]->setEnabled(idle);
  actions_[CmdCreateDiskImage]->setEnabled(controller_->canWriteImage());
  header_->setImageCommandEnabled(controller_->canWriteImage());
  // Lost files can be reached once the folder table holds the folder of files found by type.
  actions_[CmdGoToLostFiles]->setEnabled(static_cast<bool>(folders_.find(kFoundByTypeFolderId)));
  // Recovery needs a selection in either pane, an open volume and no recovery already running.
  const bool selection = !tree_->selectedFolders().empty() || !list_->selectedEntries().empty();
  actions_[CmdRecover]->setEnabled(static_cast<bool>(volume_) && selection && !recovering);
  actions_[CmdAdvancedFilter]->setEnabled(controller_->canFilter(static_cast<bool>(volume_)));
  actions_[CmdAdvancedFilter]->setChecked(filter_->isActive());
  // Search needs a tree with at least one top-level item, and no search may be running already.
  actions_[CmdSearchByName]->setEnabled(ScanController::canSearch(tree_->topLevelItemCount() > 0) && !search_->running());
  actions_[CmdFindNext]->setEnabled(ScanController::canFindNext(search_->hasText()) && !search_->running());
  actions_[CmdHelpContents]->setEnabled(false);
  preview_->updateActions(actions_[CmdShowPreview], actions_[CmdPreviewInside]);
  // The stop button stays unavailable while a recovery is being stopped.
  if (recovering && controller_->recoveryStop().load()) actions_[CmdStop]->setEnabled(false);
  // The cursor says that an analysis runs in the background.
  if (controller_->workerRunning())
    setCursor(Qt::BusyCursor);
  else
    unsetCursor();
}

// A null volume is ignored. The source is opened once as a probe; when that fails the user is told
// and the previous volume and its results stay.
void CMainFrame::openVolume(Ref<SourceInfo> volume) {
  if (!volume) return;
  // The results on show stay, and so does the volume they belong to, until the user lets them go.
  if (controller_->askSaveSession() == PromptAnswer::Cancel) return;
  // A device the user may not read: say so, and offer to start again with root rights.
  if (Ref<SectorSource> reader = volume->CreateSource(); !reader->Open(true)) {
    // The error is read before the reader goes out of scope.
    const ResultCode error = reader->LastOpenError();
    // Rights the user lacks may be had by a restart; any other reason is told with the source's
    // name, so that "No such file or directory" says which file.
    if (error == rc::WinAccessDenied || error == 0) {
      // An error of 0 is handled like access denied; the callback gets the program's arguments
      // without the program name and a way to close this window.
      reportOpenFailure(error, QApplication::arguments().mid(1), [this] { close(); });
    } else {
      // An image is named by its path and any other source by its display name.
      const std::string name = volume->Kind() == SourceKind::Image
                                   ? static_cast<const ImageInfo&>(*volume).path()
                                   : volume->DisplayName();
      prompter().messageBox(formatText(resourceText(TextId::SourceNotOpened), {name, resultCodeText(error)}),
                            resourceText(TextId::ProgramName), MessageIcon::Error, MessageButtons::Ok);
    }
    return;
  } else {
    // The probe reader only tests access and is closed again here.
    reader->Close();
  }
  // volume_ is replaced only after the probe succeeded.
  volume_ = std::move(volume);
  header_->setVolume(volume_.get());
  updateCommands();
  // Goes through runCommand, so the Analyse action's enabled check applies.
  runCommand(CmdAnalyse);
}

// The startup image is added to the device list first, so it appears there like any image opened
// later.
void CMainFrame::openStartupImage() { openVolume(imageVolume(devices_.AddImage(startupImage_))); }

// A null image is passed through. When the image holds a disk the device list is refreshed so that
// disk appears; a single volume is returned directly, several partitions lead to the drive dialog,
// and anything else returns the image itself.
Ref<SourceInfo> CMainFrame::imageVolume(Ref<ImageInfo> image) {
  if (!image) return image;
  // The command line decides the same way (app/VolumeOpening); of several partitions the user
  // picks one in the drive dialog, which lists them under the image's disk.
  const OpenedSource opened = openImageVolume(image, app_.settings.dwScanFS());
  if (opened.disk) devices_.Refresh();
  if (opened.outcome == OpenedSource::Outcome::Opened) return opened.descriptor;
  if (opened.outcome == OpenedSource::Outcome::SeveralPartitions) return choosePartition(opened);
  // Nothing to analyse in it: the analysis tells the user why.
  return image;
}

// Looks in the refreshed device list for the partition whose start equals the first choice's start
// and preselects it in the dialog. Cancel returns null.
Ref<SourceInfo> CMainFrame::choosePartition(const OpenedSource& opened) {
  const SourceInfo* first = nullptr;
  if (Ref<DiskInfo> disk = devices_.FindDisk(opened.disk->number(), true)) {
    for (const Ref<PartitionInfo>& partition : disk->Table()) {
      if (partition->start() == opened.choices.front()->start()) {
        first = partition.get();
        break;
      }
    }
  }
  DriveDialog dialog(devices_, this);
  dialog.setSettings(&app_.settings);
  dialog.preselect(first);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  Ref<SourceInfo> chosen = dialog.chosen();
  // Another image opened from this dialog is looked into the same way.
  if (chosen && chosen->Kind() == SourceKind::Image)
    return imageVolume(Ref<ImageInfo>::share(static_cast<ImageInfo*>(chosen.get())));
  return chosen;
}

// The save prompt comes first; only after it are hints, filter, search, tree and list cleared, and
// then the analysis starts.
void CMainFrame::startAnalysis() {
  if (!volume_ || !controller_->canAnalyse(true)) return;
  // Asked before anything is cleared: Cancel keeps the results as they are.
  if (controller_->askSaveSession() == PromptAnswer::Cancel) return;
  hints_->setHints(false, false);
  forgetFilterAndSearch();
  tree_->clearAll();
  list_->clearList();
  controller_->startAnalysis(*volume_);
}

// Whether deep analysis is possible is read before the controller's onAnalysisDone, which may
// start one; deepFollows means another pass runs next.
void CMainFrame::onAnalysisDone(bool deep) {
  FsAnalyzer* analyser = controller_->analyser();
  const bool deepPossible = analyser && analyser->canDeepAnalyse();
  const bool deepFollows = controller_->onAnalysisDone(deep);
  if (analyser) {
    // The link to the deep analysis goes once it has run, or while it runs.
    const bool deepAvailable = deepPossible && !deep && !deepFollows;
    const bool lostFiles = static_cast<bool>(folders_.find(kFoundByTypeFolderId));
    hints_->setHints(deepAvailable, lostFiles);
    if (deepAvailable || lostFiles) hints_->slideIn();
  }
  // Show the top folder once the tree has items, so the list is never empty for no reason.
  if (tree_->currentFolder() == 0) {
    const TreeItem first = tree_->model().firstChild(kTreeRoot);
    if (first != 0) tree_->selectItem(first);
  }
  // analysisEnded is held back while a deep analysis follows.
  if (!deepFollows) emit analysisEnded();
}

// A file name means a file is in progress; otherwise this is the final report for the recovery.
void CMainFrame::onRecoveryStatus(const MsgRecoveryStatus& status) {
  if (status.fileName) {
    status_->setText(QString::fromStdString(formatText(resourceText(TextId::Recovering), {*status.fileName})));
    return;
  }
  // The folder becomes the next recovery's default only once it took files.
  if (!status.began) {
    status_->setText(QString::fromStdString(formatText(resourceText(TextId::RecoveryFailed), {recoveryFolder_})));
  } else {
    if (!recoveryFolder_.empty()) app_.settings.setStrRecoverOutputFolder(recoveryFolder_);
    status_->setText(status.failures == 0 ? text(TextId::RecoveryFinished)
                                          : QString::fromStdString(formatText(
                                                resourceText(TextId::RecoveryEndedWithFailures), {status.failures})));
  }
  // Cleared so a later report cannot store an old folder as the default.
  recoveryFolder_.clear();
}

// The busy look of the status bar changes only when the controller's beginBusy or endBusy returns
// true.
void CMainFrame::onBusy(bool begin) {
  if (begin ? controller_->beginBusy() : controller_->endBusy()) status_->setBusy(begin);
  updateCommands();
}

void CMainFrame::selectDrive(bool search) {
  if (!controller_->canSelectDrive()) return;
  // Remembered before asking, so that after a No answer the flag can be set back from this copy if
  // nothing is chosen.
  const bool unsaved = controller_->resultsUnsaved();
  const PromptAnswer answer = controller_->askSaveSession();
  if (answer == PromptAnswer::Cancel) return;
  DriveDialog dialog(devices_, this);
  dialog.setSettings(&app_.settings);
  // The dialog follows device changes while it is open.
  dialog.follow(*deviceWatcher_);
  dialog.preselect(volume_.get());
  DriveSearchContext context;
  context.settings = &app_.settings;
  context.state = &searchState_;
  context.infoMode = app_.flags.info;
  // The dialog's partition search can stop the running analysis and clear all views the same way
  // startAnalysis does.
  context.analysisRunning = [this] { return controller_->workerRunning(); };
  context.stopAnalysis = [this] { controller_->stopWorker(); };
  context.forgetAnalysis = [this] {
    controller_->releaseAnalysers();
    hints_->setHints(false, false);
    forgetFilterAndSearch();
    tree_->clearAll();
    list_->clearList();
  };
  dialog.enableSearch(std::move(context));
  // When started from the search command, the dialog begins searching as soon as it shows.
  dialog.setStartSearchOnShow(search);
  if (dialog.exec() != QDialog::Accepted) {
    // Nothing chosen: results the user declined to save are still on show, still unsaved.
    if (answer == PromptAnswer::No) controller_->setResultsUnsaved(unsaved);
    return;
  }
  Ref<SourceInfo> chosen = dialog.chosen();
  // An image chosen in the dialog goes through imageVolume first; a cancelled partition choice
  // leaves chosen null and nothing opens.
  if (chosen && chosen->Kind() == SourceKind::Image)
    chosen = imageVolume(Ref<ImageInfo>::share(static_cast<ImageInfo*>(chosen.get())));
  if (chosen) openVolume(chosen);
}

// Same pattern as selectDrive: the unsaved flag comes back when the image chooser is cancelled
// after a No.
void CMainFrame::openDiskImage() {
  if (!controller_->canOpenDrive()) return;
  const bool unsaved = controller_->resultsUnsaved();
  const PromptAnswer answer = controller_->askSaveSession();
  if (answer == PromptAnswer::Cancel) return;
  Ref<ImageInfo> image = chooseDiskImage(this, devices_, &app_.settings);
  if (!image) {
    // Nothing chosen: results the user declined to save are still on show, still unsaved.
    if (answer == PromptAnswer::No) controller_->setResultsUnsaved(unsaved);
    return;
  }
  openVolume(imageVolume(image));
}

ImageCommandContext CMainFrame::imageCommandContext() {
  return {this, *controller_, devices_, app_.settings, deviceWatcher_};
}

SessionCommandContext CMainFrame::sessionCommandContext() {
  // clearViews is filled in below, so a session load clears the views exactly like a new analysis.
  SessionCommandContext context{this, controller_.get(), &devices_, &app_.settings, {}};
  context.clearViews = [this] {
    hints_->setHints(false, false);
    forgetFilterAndSearch();
    tree_->clearAll();
    list_->clearList();
  };
  return context;
}

// After the load, volume_ and the header follow whatever volume the controller now holds.
void CMainFrame::loadSession() {
  loadSessionCommand(sessionCommandContext());
  // What the controller holds now is on show, also after a load that failed part way.
  if (controller_->volume() != volume_.get()) {
    // volume_ takes a share of the controller's volume instead of a new object.
    volume_ = Ref<SourceInfo>::share(controller_->volume());
    header_->setVolume(volume_.get());
  }
}

// Keeps a stack of items to visit: each popped item pushes its next sibling and then its first
// child, so children are visited before the next sibling, and a 0 for a missing sibling or child
// is skipped. The first item whose parameter equals kFoundByTypeFolderId is selected and expanded.
void CMainFrame::goToLostFiles() {
  TreeWindow& model = tree_->model();
  // Breadth-first over the tree for the folder of files found by type.
  std::vector<TreeItem> pending{model.firstChild(kTreeRoot)};
  for (int walked = 0; !pending.empty() && walked < kMaxTreeWalk; ++walked) {
    const TreeItem item = pending.back();
    pending.pop_back();
    if (item == 0) continue;
    if (static_cast<std::uint32_t>(model.itemParam(item)) == kFoundByTypeFolderId) {
      tree_->selectItem(item);
      model.expand(item, true);
      return;
    }
    pending.push_back(model.nextSibling(item));
    pending.push_back(model.firstChild(item));
  }
}

// Nothing happens without a volume or while a recovery runs. existing tells the dialog whether
// existing files are involved: it starts true for a partition source.
void CMainFrame::recover(bool fromTree) {
  if (!volume_ || controller_->recoveryRunning().load()) return;
  std::vector<TreeItem> folders;
  std::vector<RecoveryListEntry> entries;
  const TreeItem shown = list_->shownFolder();
  bool existing = volume_->Kind() == SourceKind::Partition;
  if (fromTree) {
    folders = tree_->selectedFolders();
    if (folders.empty()) return;
    for (TreeItem item : folders) {
      int image = 0, selectedImage = 0;
      tree_->model().itemImages(item, image, selectedImage);
      // A folder whose icon lies outside the range ImageDeletedLike2 to ImageRecycleBinMarked
      // counts as existing.
      if (image < ImageDeletedLike2 || image > ImageRecycleBinMarked) existing = true;
    }
  } else {
    entries = list_->selectedEntries();
    // A list selection needs a folder on show, since the job gets the entries relative to that
    // folder.
    if (shown == 0 || entries.empty()) return;
    existing = existing || list_->selectionHasExistingEntry();
  }
  // A filter that shows existing files only leaves nothing deleted to choose.
  existing = existing || filter_->filter().showsExistingOnly();
  const std::uint32_t kind = controller_->analyser() ? controller_->analyser()->kind() : 0;
  RecoverDialog dialog(app_.settings, *volume_, existing, kind == 0 || kind == 2, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // With the folder structure the job itself adds each file's folder path below the output
  // folder, for list and tree selections alike.
  RecoveryOptions options = dialog.options();
  // Kept for onRecoveryStatus, which saves it as the next default once the recovery has begun.
  recoveryFolder_ = options.outputFolder;
  // Whatever the dialog returned, the replacement character is '?' and name conflicts are asked
  // about.
  options.replacement = '?';
  options.conflictMode = NameConflictPolicy::Mode::Ask;
  // The job applies the same filter as the views on show.
  options.filter = filter_->filter();

  RecoveryShared shared;
  shared.stop = &controller_->recoveryStop();
  shared.running = &controller_->recoveryRunning();
  shared.progress = recoveryBar_.get();
  shared.mainWindow = this;
  shared.tree = &tree_->model();
  shared.folders = &folders_;
  shared.treeLock = &treeLock_;
  // With null the job uses the process-wide prompter, so its questions appear as this window's
  // dialogs.
  shared.prompter = nullptr;  // the process-wide prompter: this window's dialogs
  // Captured by value, so a later change of volume_ does not change which source the job makes its
  // analyser for.
  Ref<SourceInfo> source = volume_;
  auto job = std::make_unique<RecoveryJob>(shared, options, [source](OperationReport& report) {
    return createAnalyser(*source, false, &report);
  });
  if (fromTree)
    job->selectTreeItems(std::move(folders));
  else
    job->selectListEntries(shown, std::move(entries));
  // The controller takes ownership of the job.
  controller_->startRecovery(std::move(job));
  updateCommands();
}

// Examples: focus in the tree with folders selected gives true; focus in the list with files
// selected gives false; focus elsewhere with files in the list gives false, and with none gives
// true.
bool CMainFrame::recoverFromTree() const {
  // The pane with the focus decides when it has a selection; else the files chosen in the list
  // go before the folders of the tree.
  const bool treeChosen = !tree_->selectedFolders().empty();
  const bool listChosen = !list_->selectedEntries().empty();
  if (tree_->hasFocus() && treeChosen) return true;
  if (list_->hasFocus() && listChosen) return false;
  return !listChosen;
}

// Folder id -1 means no folder and is rejected. Location and name are copied under the shared
// lock, which is released before the file dialog opens.
void CMainFrame::logFileInfo(std::uint32_t folderId, std::uint32_t fileId) {
  if (!volume_ || folderId == static_cast<std::uint32_t>(-1)) return;
  Ref<FolderItem> folder = folders_.find(folderId);
  if (!folder) return;
  DataLocation location;
  std::string name;
  {
    SharedTreeLock hold(treeLock_);
    const FileItem* file = folder->findFile(fileId);
    if (!file) return;
    location = file->location;
    name = file->name;
  }
  if (location.kind() == NoLocation) return;
  QString start = QString::fromStdString(app_.settings.strRecoverOutputFolder());
  while (start.endsWith('/') || start.endsWith('\\')) start.chop(1);
  // With no output folder set, the documents folder is used.
  if (start.isEmpty()) start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QFileDialog dialog(this, QString::fromStdString(resourceText(TextId::SaveLogTo)), start + "/" + QString::fromStdString(name) + ".log",
                     QString::fromStdString(resourceText(TextId::LogFileFilter)));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("log");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string path = dialog.selectedFiles().front().toStdString();
  if (path.empty()) return;
  // A fresh analyser of its own, opened quietly, writes the record dump.
  if (std::unique_ptr<FsAnalyzer> analyser = createAnalyser(*volume_, true, nullptr))
    analyser->dumpRecord(location, path);
}

// One entry, disabled while a recovery runs; choosing it recovers the tree selection.
void CMainFrame::showTreeMenu(const QPoint& at) {
  QMenu menu(this);
  QAction* act = menu.addAction(text(CmdRecover));
  act->setEnabled(!controller_->recoveryRunning().load());
  menu.setDefaultAction(act);
  if (menu.exec(at) == act) recover(true);
}

// Tells the user that no program could open the address and shows the address so it can be used by
// hand.
void CMainFrame::tellNoProgram(std::uint32_t textId, const std::string& address) {
  prompter().messageBox(formatText(resourceText(textId), {address}), resourceText(TextId::ProgramName),
                        MessageIcon::Warning, MessageButtons::Ok);
}

// A message without a point hides the balloon; one with a point shows the given balloon text
// there.
void CMainFrame::showBalloon(const MsgBalloon& balloon) {
  if (!balloon.at) {
    balloon_->hideBalloon();
    return;
  }
  balloon_->popUp(balloon.balloonId, QPoint(balloon.at->x, balloon.at->y));
}

// Refuses with a message when there is no analyser or it cannot deep-analyse; otherwise the
// options dialog decides, and on OK the hints go and the filter is switched off before the pass
// starts.
void CMainFrame::deepAnalysis() {
  FsAnalyzer* analyser = controller_->analyser();
  if (!analyser || !analyser->canDeepAnalyse()) {
    // Said, not swallowed: the command can be reached while no deep analysis is possible.
    prompter().messageBox(resourceText(TextId::DeepAnalysisNotStarted), resourceText(TextId::ProgramName),
                          MessageIcon::Error, MessageButtons::Ok);
    return;
  }
  DeepAnalysisOptionsDialog dialog(app_.settings, &programSignatureLibrary(), analyser->kind() == 4, this);
  if (dialog.exec() != QDialog::Accepted) return;
  hints_->setHints(false, false);
  filter_->switchOff(true);
  controller_->startDeepAnalysis();
}

// Switches the filter off and forgets where the name search would start next, for results that are
// about to change.
void CMainFrame::forgetFilterAndSearch() {
  filter_->switchOff(false);
  search_->forgetStart();
}

}  // namespace bravik::ui
