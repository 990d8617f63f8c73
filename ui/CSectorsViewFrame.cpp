/*
 * A window built around one CSectorView, with File and Edit menus, a status label for the caret's
 * offset and sector, and Go To and Find commands. SetSource hands the source to the view, and
 * caretChanged keeps the status label current. A search runs findInSource on a worker thread while
 * a modal animated dialog is shown; the window waits for the worker, then selects the match. The
 * window's placement is read from the application's GUI state when it is built and written back
 * when it is destroyed. ViewerList is told when the window goes.
 */
#include "ui/CSectorsViewFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>

#include <atomic>
#include <thread>

#include "app/ApplicationContext.h"
#include "base/Prompter.h"
#include "base/TextFormat.h"
#include "io/GoToOffset.h"
#include "io/SectorFind.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/AnimatedSearchDialog.h"
#include "ui/CSectorView.h"
#include "ui/GoToOffsetDialog.h"
#include "ui/SectorFindDialog.h"
#include "ui/ViewerList.h"
#include "ui/WindowGeometry.h"

namespace bravik::ui {

namespace {

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

// The action's object name is its numeric id, so find() can look up Find Next later by that name.
QAction* addCommand(QMenu* menu, std::uint32_t id, const QKeySequence& keys) {
  QAction* action = menu->addAction(text(id));
  action->setObjectName(QString::number(id));
  action->setShortcut(keys);
  return action;
}

}  // namespace

CSectorsViewFrame::CSectorsViewFrame(ApplicationContext* app)
    : app_(app), view_(new CSectorView(this)), status_(new QLabel(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("sectorsViewFrame");
  setCentralWidget(view_);
  statusBar()->addWidget(status_, 1);
  QMenu* file = menuBar()->addMenu(text(TextId::MenuFile));
  connect(addCommand(file, 32813, QKeySequence::Close), &QAction::triggered, this, &QWidget::close);
  editMenu_ = menuBar()->addMenu(text(TextId::EditMenu));
  connect(addCommand(editMenu_, 57634, QKeySequence::Copy), &QAction::triggered, view_, &CSectorView::CopySelection);
  editMenu_->addSeparator();
  connect(addCommand(editMenu_, 32811, QKeySequence(Qt::CTRL | Qt::Key_G)), &QAction::triggered, this,
          &CSectorsViewFrame::goToCommand);
  connect(addCommand(editMenu_, 32812, QKeySequence::Find), &QAction::triggered, this, &CSectorsViewFrame::findCommand);
  QAction* next = addCommand(editMenu_, 32814, QKeySequence::FindNext);
  // Find Next stays disabled until find() stores a non-empty pattern.
  next->setEnabled(false);
  connect(next, &QAction::triggered, this, &CSectorsViewFrame::findNext);
  connect(view_, &CSectorView::caretChanged, this, &CSectorsViewFrame::updateStatus);

  // A saved placement is used only when its length field matches the record size and its rectangle
  // is non-empty. Otherwise the window gets a default size, moved 50 pixels right and down.
  const WindowPlacementRecord placement = app_ ? app_->guiState.cpdSectorsWP() : WindowPlacementRecord();
  if (placement.length == WindowPlacementRecord::kSize && placement.right > placement.left &&
      placement.bottom > placement.top) {
    setGeometry(placement.left, placement.top, placement.right - placement.left, placement.bottom - placement.top);
  } else {
    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(defaultWindowRect(screen ? screen->availableSize() : QSize()).translated(50, 50));
  }
}

// The view's reference to the source is dropped before the window is unregistered.
CSectorsViewFrame::~CSectorsViewFrame() {
  savePlacement();
  view_->SetSource(nullptr);
  ViewerList::instance().RemoveViewer(this);
}

// normalGeometry gives a maximized window's restored rectangle, so that rectangle is what gets
// stored. showCmd 3 marks maximized, which showEvent reads on first show. right and bottom are
// stored as left + width and top + height.
void CSectorsViewFrame::savePlacement() {
  if (!app_) return;
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  WindowPlacementRecord placement;
  placement.length = WindowPlacementRecord::kSize;
  placement.showCmd = isMaximized() ? 3 : 1;
  placement.left = normal.left();
  placement.top = normal.top();
  placement.right = normal.left() + normal.width();
  placement.bottom = normal.top() + normal.height();
  app_->guiState.setCpdSectorsWP(placement);
}

// Setting the same source again does nothing. The view is cleared before the swap, so it never
// holds the old source together with the new one. When the columns are wider than the viewport,
// the window grows by the missing width plus a scroll bar's width and 4 pixels. It never shrinks.
void CSectorsViewFrame::SetSource(Ref<SectorViewSource> source) {
  if (source.get() == source_.get()) return;
  view_->SetSource(nullptr);
  source_ = std::move(source);
  if (source_) view_->SetSource(source_);
  const int missing = view_->ContentWidth() - view_->viewport()->width();
  if (source_ && missing > 0)
    resize(width() + missing + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4, height());
  updateStatus();
}

QString CSectorsViewFrame::statusText() const { return status_->text(); }

// The sector is the caret divided by the sector size: caret 1300 with 512-byte sectors is sector
// 2. A sector size of 0 shows only the offset.
void CSectorsViewFrame::updateStatus() {
  if (!source_) {
    status_->clear();
    return;
  }
  const std::uint64_t caret = view_->Caret();
  const std::uint32_t sectorSize = source_->SectorSize();
  status_->setText(QString::fromStdString(
      sectorSize != 0 ? formatText(resourceText(TextId::SectorStatusOffsetSector), {caret, caret / sectorSize})
                      : formatText(resourceText(TextId::SectorStatusOffset), {caret})));
}

void CSectorsViewFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!firstShow_) return;
  firstShow_ = false;
  if (app_ && app_->guiState.cpdSectorsWP().length == WindowPlacementRecord::kSize &&
      app_->guiState.cpdSectorsWP().showCmd == 3)
    showMaximized();
}

void CSectorsViewFrame::closeEvent(QCloseEvent* event) {
  view_->SetSource(nullptr);
  ViewerList::instance().RemoveViewer(this);
  event->accept();
}

void CSectorsViewFrame::contextMenuEvent(QContextMenuEvent* event) {
  editMenu_->exec(event->globalPos());
}

void CSectorsViewFrame::goToCommand() {
  if (!source_) return;
  GoToOffsetDialog dialog(this, view_->Caret());
  if (dialog.exec() == QDialog::Accepted) goTo(dialog.offsetText());
}

// goToOffset reads the text against the current caret and the source's size. If it gives nothing,
// the caret stays put. Selecting from the target to itself places the caret there, centred.
bool CSectorsViewFrame::goTo(const QString& offsetText) {
  if (!source_) return false;
  const std::optional<std::uint64_t> target = goToOffset(offsetText.toStdString(), view_->Caret(), source_->TotalSize());
  if (!target) return false;
  view_->Select(static_cast<std::int64_t>(*target), static_cast<std::int64_t>(*target));
  return true;
}

void CSectorsViewFrame::findCommand() {
  if (!source_) return;
  SectorFindDialog dialog(this, app_ ? &app_->settings : nullptr);
  if (dialog.exec() != QDialog::Accepted || dialog.fieldEmpty()) return;
  find(dialog.pattern());
}

// The pattern is stored even when empty, but Find Next is enabled only for a non-empty one. The
// fit check fails when, for example, the size is 1000, the caret 998 and the pattern 3 bytes,
// since 2 < 3.
bool CSectorsViewFrame::find(const SectorPattern& pattern) {
  const std::uint64_t caret = view_->Caret(), total = source_ ? source_->TotalSize() : 0;
  if (caret >= total) {
    notFound();
    return false;
  }
  pattern_ = pattern;
  editMenu_->findChild<QAction*>("32814")->setEnabled(!pattern_.bytes.empty());
  if (pattern_.bytes.empty()) return false;
  // A pattern that fits between the caret and the end, its last byte included.
  if (total - caret < pattern_.bytes.size()) {
    notFound();
    return false;
  }
  return runSearch(caret);
}

// Starting one byte past the caret skips the current match, because a found match leaves the caret
// on its first byte.
void CSectorsViewFrame::findNext() {
  if (source_ && !pattern_.bytes.empty()) runSearch(view_->Caret() + 1);
}

// exec() returns either on finishSearch, queued by the worker, or when the user closes the dialog.
// stopped is then set so a worker still running can end, and join waits for it. A closed dialog
// returns false without a message. A match at 100 with a 4-byte pattern selects 103 down to 100,
// with the caret on 100.
bool CSectorsViewFrame::runSearch(std::uint64_t start) {
  if (!source_ || pattern_.bytes.empty()) return false;
  std::atomic<bool> stopped{false};
  std::atomic<std::uint64_t> found{kNotFound};
  AnimatedSearchDialog dialog(this);
  // The worker holds its own references to the source and the pattern; the window waits for it
  // below before anything it uses can go.
  std::thread worker([source = source_, pattern = pattern_, start, &stopped, &found, &dialog] {
    found = findInSource(*source, pattern, start, stopped);
    if (!stopped) QMetaObject::invokeMethod(&dialog, "finishSearch", Qt::QueuedConnection);
  });
  dialog.exec();
  stopped = true;
  worker.join();
  if (!dialog.finishedBySearch()) return false;
  if (found == kNotFound) {
    notFound();
    return false;
  }
  const auto first = static_cast<std::int64_t>(found.load());
  view_->Select(first + static_cast<std::int64_t>(pattern_.bytes.size()) - 1, first);
  return true;
}

void CSectorsViewFrame::notFound() {
  prompter().messageBox(resourceText(TextId::PatternNotFound), resourceText(TextId::ProgramName),
                        MessageIcon::Information, MessageButtons::Ok);
}

}  // namespace bravik::ui
