/*
 * Runs a lost-partition search from the drive dialog and shows its progress. startSearch first
 * ends any earlier search, asks the user for the disk and options, opens the disk and works out
 * the sector range, then hands all of it to a PartitionSearchRun, while a timer polls the run's
 * progress every kTickMs. Each partition the run announces while a disk is set raises found_ and
 * is passed on as partitionAdded. When a tick finds the run no longer running, it shows the final
 * state, leaves the search, tells the user and emits searchEnded.
 */
#include "ui/DriveSearchPanel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/settings/SettingsStore.h"
#include "base/ProgressTimes.h"
#include "base/Prompter.h"
#include "base/TextFormat.h"
#include "io/DiskSource.h"
#include "partitions/DeviceList.h"
#include "partitions/SearchState.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/PartitionSearchRun.h"
#include "ui/PartitionSearchStart.h"

namespace bravik::ui {

namespace {

// The bar moves on every tick, and the texts on every third tick, which is 3 × 3333 ms, about
// every ten seconds.
constexpr int kTickMs = 3333;
// The progress bar counts in these steps, so that a disk of any size fits its int range.
constexpr int kBarSteps = 10000;

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

QLabel* label(const char* id, QWidget* parent) {
  auto* shown = new QLabel(parent);
  shown->setObjectName(id);
  return shown;
}

}  // namespace

DriveSearchPanel::DriveSearchPanel(DeviceList& devices, DriveSearchContext context, QWidget* parent)
    : QWidget(parent), devices_(devices), context_(std::move(context)),
      run_(std::make_unique<PartitionSearchRun>()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* hint = label("1131", this);
  hint->setText(text(TextId::SearchGroupHint));
  hint->setWordWrap(true);
  layout->addWidget(hint);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("1048");
  bar_->setRange(0, kBarSteps);
  bar_->setTextVisible(false);
  layout->addWidget(bar_);
  auto* row = new QHBoxLayout;
  time_ = label("1125", this);
  amount_ = label("1079", this);
  status_ = label("1130", this);
  stop_ = new QPushButton(text(TextId::StopSearch), this);
  stop_->setObjectName("stopSearch");
  stop_->setAutoDefault(false);
  row->addWidget(time_);
  row->addWidget(amount_);
  row->addWidget(status_, 1);
  row->addWidget(stop_);
  layout->addLayout(row);
  timer_ = new QTimer(this);
  timer_->setInterval(kTickMs);
  connect(timer_, &QTimer::timeout, this, &DriveSearchPanel::onTick);
  // After stopping the run it ticks at once, so the panel reflects the stop without waiting up to
  // kTickMs for the timer.
  connect(stop_, &QPushButton::clicked, this, [this] { run_->stop(); onTick(); });
  connect(run_.get(), &PartitionSearchRun::partitionAdded, this, [this] {
    // Announcements that arrive after leaveSearch has cleared disk_ are dropped, so they neither
    // count nor refill the tree.
    if (!disk_) return;
    ++found_;
    emit partitionAdded();
  });
  hide();
}

// Ends any running search before run_ and the widgets are destroyed.
DriveSearchPanel::~DriveSearchPanel() { leaveSearch(); }

bool DriveSearchPanel::searching() const { return run_->running(); }

bool DriveSearchPanel::startSearch() {
  // Ends any earlier search first, which also resets the counts and clears disk_.
  leaveSearch();
  std::optional<PartitionSearchChoice> choice =
      choosePartitionSearch(window(), devices_, *context_.settings, context_.infoMode);
  if (!choice) return false;
  Ref<DiskInfo> disk = choice->disk.disk;
  Ref<SectorSource> opened = disk->CreateSource();
  if (!opened->Open(false)) return false;
  // The static_cast relies on a disk's CreateSource returning a DiskSource.
  auto& source = static_cast<DiskSource&>(*opened);
  const std::uint64_t sectors = source.Device().SectorCount();
  std::uint64_t first = 0, last = 0;
  // An empty disk, or a range that searchSectors rejects, closes the source and starts nothing;
  // otherwise `first` and `last` bound the search.
  if (sectors == 0 || !searchSectors(choice->disk, source.Device().BytesPerSector(), sectors, first, last)) {
    opened->Close();
    return false;
  }
  // A fresh search drops the shared search state, the main window's analysis and the partitions
  // already found on this disk.
  if (choice->fresh) {
    context_.state->reset();
    context_.forgetAnalysis();
    disk->ClearFound();
  }
  // Set before the start so that partitionAdded signals from the run count from the first one;
  // cleared again if the start fails.
  disk_ = disk;
  if (!run_->start(disk, opened, first, last, choice->scanFlags, *context_.state)) {
    disk_ = nullptr;
    opened->Close();
    prompter().messageBox(resourceText(TextId::SearchNotStarted), resourceText(TextId::ProgramName),
                          MessageIcon::Error, MessageButtons::Ok);
    return false;
  }
  bar_->setValue(0);
  started_ = std::chrono::steady_clock::now();
  // The remaining time stays unknown until the first text update.
  time_->setText("00:00 / ??:??");
  amount_->setText(QString::fromStdString(amountText(0)));
  showCounts();
  timer_->start();
  show();
  return true;
}

void DriveSearchPanel::onTick() {
  const SearchProgress& progress = run_->progress();
  const std::uint64_t total = progress.total.load();
  if (run_->running()) {
    // position is capped at total so the bar never passes kBarSteps, and a zero total leaves it
    // empty. For example, 1,000 of 4,000 gives 1000 × 10000 / 4000 = 2500.
    const std::uint64_t position = std::min(progress.position.load(), total);
    bar_->setValue(total ? static_cast<int>(position * kBarSteps / total) : 0);
    // The texts change on every third tick, the first time on the second.
    if (++ticks_ > 2) {
      ticks_ = 0;
      const auto elapsed = static_cast<std::uint64_t>(
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_).count());
      time_->setText(QString::fromStdString(elapsedText(elapsed) + " / " + remainingText(elapsed, position, total)));
      amount_->setText(QString::fromStdString(amountText(progress.megabytes.load())));
      showCounts();
    }
    return;
  }
  // Partitions admitted just before the end are counted before the group hides.
  QCoreApplication::sendPostedEvents(run_.get(), QEvent::MetaCall);
  bar_->setValue(kBarSteps);
  time_->setText(text(TextId::SearchFinished));
  showCounts();
  // Left before the message box, so the timer is stopped and no further tick reaches this branch
  // while the box waits for the user.
  leaveSearch();
  prompter().messageBox(resourceText(TextId::SearchComplete), resourceText(TextId::ProgramName),
                        MessageIcon::Information, MessageButtons::Ok);
  emit searchEnded();
}

void DriveSearchPanel::showCounts() {
  // A count of exactly one has its own text; every other count, zero included, uses the formatted
  // text.
  status_->setText(found_ == 1 ? text(TextId::OnePartitionFound)
                               : QString::fromStdString(formatText(resourceText(TextId::PartitionsFoundCount), {found_})));
}

void DriveSearchPanel::leaveSearch() {
  timer_->stop();
  run_->stop();
  hide();
  resetCounts();
}

void DriveSearchPanel::resetCounts() {
  // Starting at 1 makes the first text update come on the second tick (2 is not past 2, 3 is);
  // after that the reset to 0 gives every third tick.
  ticks_ = 1;
  found_ = 0;
  disk_ = nullptr;
}

}  // namespace bravik::ui
