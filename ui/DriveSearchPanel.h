#pragma once
// The drive dialog's search group: the lost-partition search started from the dialog, its
// progress bar, time text (elapsed / remaining), amount read and count of partitions found,
// refreshed by a timer while the search runs and hidden otherwise. The partitions it admits are
// announced as they come so that the dialog's device tree shows them at once.
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "partitions/DiskInfo.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace bravik {
class DeviceList;
class SettingsStore;
struct SearchState;
}  // namespace bravik

namespace bravik::ui {

class PartitionSearchRun;

// What a search started from the drive dialog works with; every member must be set.
struct DriveSearchContext {
  SettingsStore* settings = nullptr;
  SearchState* state = nullptr;  // the main window's, kept between searches
  bool infoMode = false;         // offers the disk log
  // Whether the main window's analysis runs, and its stop (returning once it has ended).
  std::function<bool()> analysisRunning;
  std::function<void()> stopAnalysis;
  // A new search: the main window drops its analysis and empties its views.
  std::function<void()> forgetAnalysis;
};

class DriveSearchPanel : public QWidget {
  Q_OBJECT

 public:
  DriveSearchPanel(DeviceList& devices, DriveSearchContext context, QWidget* parent);
  ~DriveSearchPanel() override;

  // Asks the user what to search and starts the search. False when nothing was started (the
  // user cancelled, wrote the disk log instead, or the disk cannot be read).
  bool startSearch();
  // Stops a running search and waits for it; the group hides.
  void leaveSearch();
  bool searching() const;
  int foundCount() const { return found_; }
  const DriveSearchContext& context() const { return context_; }

 signals:
  // A partition the search admitted (on the user-interface thread).
  void partitionAdded();
  // The search has ended by itself (the user has been told).
  void searchEnded();

 private:
  void onTick();
  void showCounts();
  void resetCounts();

  DeviceList& devices_;
  DriveSearchContext context_;
  std::unique_ptr<PartitionSearchRun> run_;
  Ref<DiskInfo> disk_;
  QProgressBar* bar_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* amount_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* stop_ = nullptr;
  QTimer* timer_ = nullptr;
  std::chrono::steady_clock::time_point started_;
  int ticks_ = 1;
  int found_ = 0;
};

}  // namespace bravik::ui
