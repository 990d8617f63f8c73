#pragma once
// The program's main window: the toolbar, the volume header bar, the folder tree with its hint
// panel on the left, the file list on the right, the status bar with the busy display. It owns
// the analysis of the selected volume (through the ScanController), the folder model with its
// lock, the device list, and starts recoveries; workers reach it through MainWindowSink.
#include <QMainWindow>

#include <atomic>
#include <map>
#include <memory>

#include "app/ApplicationContext.h"
#include "base/MainWindowSink.h"
#include "app/ScanController.h"
#include "app/VolumeOpening.h"
#include "fs/FolderMap.h"
#include "fs/TreeLock.h"
#include "io/ImageInfo.h"
#include "partitions/DeviceList.h"
#include "partitions/SearchState.h"
#include "ui/BarProgress.h"
#include "ui/DialogPrompter.h"
#include "ui/EventLoopWaiter.h"
#include "ui/FilterCommand.h"
#include "ui/DiskImageCreation.h"
#include "ui/MainCommands.h"
#include "ui/NameSearchCommand.h"
#include "ui/SessionCommands.h"

class QAction;
class QSplitter;
class QTimer;

namespace bravik::ui {

class BalloonHint;
class BusyStatusBar;
class CFilesListView;
class CFilesTreeView;
class DeviceListWatcher;
class HintPanel;
class PreviewPane;
class VolumeHeaderBar;

class CMainFrame : public QMainWindow, public MainWindowSink {
  Q_OBJECT

 public:
  explicit CMainFrame(ApplicationContext& app, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // MainWindowSink: workers' messages, handled on the user-interface thread in order.
  void send(const MainWindowMessage& message) override;
  void post(const MainWindowMessage& message) override;

  // Makes `volume` the selected volume, shows it and analyses it.
  void openVolume(Ref<SourceInfo> volume);
  // A disk image opened at start in place of the drive-selection dialog, as Open Disk Image
  // opens one.
  void setStartupImage(const std::string& path) { startupImage_ = path; }
  // Runs a command as the menu, the toolbar or a key would.
  void runCommand(std::uint32_t command);
  QAction* action(std::uint32_t command) const;

  ScanController& controller() { return *controller_; }
  CFilesTreeView& tree() const { return *tree_; }
  CFilesListView& list() const { return *list_; }
  BusyStatusBar& status() const { return *status_; }
  HintPanel& hints() const { return *hints_; }
  PreviewPane* previewPane() const { return preview_.get(); }
  FolderMap& folders() { return folders_; }
  DeviceList& devices() { return devices_; }
  SourceInfo* volume() const { return volume_.get(); }
  // Where dialogs and message boxes of the core appear.
  DialogPrompter& dialogs() { return prompter_; }
  FilterCommand& filter() { return *filter_; }

 signals:
  // An analysis ended and no deep analysis follows it.
  void analysisEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void handleMessage(const MainWindowMessage& message);
  void createPanes();
  void restoreGeometry();
  void saveWindowState();
  void updateCommands();
  void onAnalysisDone(bool deep);
  void onBusy(bool begin);
  // The recovery's file on show, or its end: finished, failed, or with files that failed.
  void onRecoveryStatus(const MsgRecoveryStatus& status);
  void startAnalysis();
  void openStartupImage();
  // The volume an opened disk image stands for: itself when it holds a file system, else the
  // analysable partition in its tables (of several, the one the user picks; null when none is
  // picked), the image then attached as a disk; else itself.
  Ref<SourceInfo> imageVolume(Ref<ImageInfo> image);
  // The drive dialog over the partitions of a whole-disk image, the first of them selected.
  Ref<SourceInfo> choosePartition(const OpenedSource& opened);
  // The drive dialog; with `search` it starts a search for lost partitions as it shows.
  void selectDrive(bool search);
  void openDiskImage();
  // What the create-image commands work with.
  ImageCommandContext imageCommandContext();
  // What the session commands work with; the load command, which shows the loaded volume.
  SessionCommandContext sessionCommandContext();
  void loadSession();
  void recover(bool fromTree);
  // Whether Recover takes the tree's folders rather than the list's files.
  bool recoverFromTree() const;
  void goToLostFiles();
  void showTreeMenu(const QPoint& at);
  // "Log file info...": the file's record written as a dump to a log file the user names.
  void logFileInfo(std::uint32_t folderId, std::uint32_t fileId);
  void showBalloon(const MsgBalloon& balloon);
  // The deep-analysis command: the options dialog first.
  void deepAnalysis();
  // The views are emptied: the filter goes off and the search starts afresh.
  void forgetFilterAndSearch();
  // Says that no program took the web page or the mail, and where to go instead.
  void tellNoProgram(std::uint32_t textId, const std::string& address);

  ApplicationContext& app_;
  FolderMap folders_;
  TreeLock treeLock_{false};
  std::atomic<TreeItem> currentItem_{0};
  DeviceList devices_;
  // What the lost-partition searches of this window have read.
  SearchState searchState_;
  Ref<SourceInfo> volume_;

  CFilesTreeView* tree_ = nullptr;
  CFilesListView* list_ = nullptr;
  HintPanel* hints_ = nullptr;
  VolumeHeaderBar* header_ = nullptr;
  BusyStatusBar* status_ = nullptr;
  BalloonHint* balloon_ = nullptr;
  QSplitter* mainSplitter_ = nullptr;
  QSplitter* rightSplitter_ = nullptr;
  // The preview under the file list or in its own window; goes before the child windows.
  std::unique_ptr<PreviewPane> preview_;
  DeviceListWatcher* deviceWatcher_ = nullptr;
  QTimer* commandTimer_ = nullptr;
  CommandActions actions_;

  DialogPrompter prompter_;
  std::unique_ptr<BarProgress> statusText_;
  std::unique_ptr<BarProgress> analysisBar_;
  std::unique_ptr<BarProgress> recoveryBar_;
  EventLoopWaiter waiter_;
  std::unique_ptr<ScanController> controller_;
  std::unique_ptr<FilterCommand> filter_;
  std::unique_ptr<NameSearchCommand> search_;
  bool firstShow_ = true;
  std::string startupImage_;
  // The output folder of the recovery that runs; stored as the default once it took files.
  std::string recoveryFolder_;
};

}  // namespace bravik::ui
