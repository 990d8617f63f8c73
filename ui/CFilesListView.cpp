/*
 * Fills a QTreeView, through a FileListModel, with the sub-folders and files of one tree folder,
 * and turns keys, clicks and menus into signals. bind supplies the tree, the folder map, the lock
 * and the layout store; until bind has run, showFolder only clears the list. Rows are built from
 * the tree and the folder map, with file lists read under a SharedTreeLock, and are then handed to
 * the model either whole or one at a time. The column layout is read at bind and written back on
 * destruction.
 */
#include "ui/CFilesListView.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "app/settings/GuiStateStore.h"
#include "fs/FolderMap.h"
#include "fs/NameMatch.h"
#include "fs/TreeLock.h"
#include "ui/FileListModel.h"
#include "ui/FullTextTipDelegate.h"
#include "ui/ThemeIcons.h"

namespace bravik::ui {

namespace {

constexpr int kColumnCount = FileListModel::kColumnCount;
// Initial pixel widths by logical column; later, fitNameColumn refits the name column and the date
// columns are widened to dateColumnWidth.
constexpr int kDefaultWidths[kColumnCount] = {110, 60, 62, 65, 90, 90};
constexpr int kMinNameWidth = 50;
// When the layout is read back, any stored width outside 1 to 10000 is ignored.
constexpr int kMaxStoredWidth = 10000;
// Pixels beyond a date's text, so that no locale's date is cut by rounding.
constexpr int kDateSlack = 8;
// The type-ahead text is dropped 500 ms after the first key of a sequence, because the timer is
// started only while the sequence is empty.
constexpr int kTypeAheadMs = 500;
// Sub-folders of one folder taken into the list.
constexpr int kMaxFolderRows = 1 << 24;
// The recover command; its menu text is kept under its number.
constexpr std::uint32_t kRecoverCommand = 32778;
constexpr std::uint32_t kSectorViewerCommand = 32806;
// A context menu opened from the keyboard appears this many pixels inside the viewport's top left
// corner.
constexpr int kMenuOffset = 5;

std::uint32_t folderIdOf(const TreeWindow& tree, TreeItem item) {
  // The tree item's parameter holds the folder id that the folder map and the rows are keyed by.
  return static_cast<std::uint32_t>(tree.itemParam(item));
}

// File rows with either image count as deleted; a search with deletedOnly and
// selectionHasExistingEntry both rely on this.
bool isDeletedFileIcon(int icon) { return icon == ImageDeletedLike2 || icon == ImageDeletedFolder; }

// Tree images 2 to 7 stand for deleted folders or folders that lead to deleted entries.
bool isLiveFolderImage(int image) {
  return image < ImageDeletedLike2 || image > ImageRecycleBinMarked;
}

}  // namespace

// All mutable state of the view; shown is the tree item whose contents the model holds, or 0 when
// the list is empty.
struct CFilesListView::State {
  struct PendingSelection {
    std::string text;
    bool wholeWord = false;
    bool matchCase = false;
    bool deletedOnly = false;
  };

  ListContext context;
  FileListModel* model = nullptr;  // owned by the view
  TreeItem shown = 0;
  // Set by bind; the destructor saves the layout only when this is set, so a list that was never
  // bound writes nothing.
  bool bound = false;
  std::optional<PendingSelection> pending;
  QString typed;  // the type-ahead text
  QTimer typedTimer;

  // Filling needs all three pointers; without them showFolder clears instead and
  // updateSubfolderIcon does nothing.
  bool ready() const { return context.tree && context.folders && context.treeLock; }
};

CFilesListView::CFilesListView(QWidget* parent)
    : QTreeView(parent), state_(std::make_unique<State>()) {
  State& s = *state_;
  s.model = new FileListModel(this);
  setModel(s.model);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  QHeaderView* columns = header();
  columns->setStretchLastSection(false);
  columns->setSectionsMovable(true);
  columns->setSectionsClickable(true);
  columns->setSortIndicatorShown(true);
  // Column -1 shows no sort indicator until a sort is applied.
  columns->setSortIndicator(-1, Qt::AscendingOrder);
  for (int column = 0; column < kColumnCount; ++column)
    setColumnWidth(column, kDefaultWidths[column]);
  // The date columns are as wide as the locale's longest date and time; the name column takes
  // what the others leave, also when the user resizes one of them.
  const int dateWidth = std::max(kDefaultWidths[FileListModel::ModifiedColumn], dateColumnWidth());
  setColumnWidth(FileListModel::ModifiedColumn, dateWidth);
  setColumnWidth(FileListModel::CreatedColumn, dateWidth);
  connect(columns, &QHeaderView::sectionResized, this, [this](int column) {
    // Column 0's own resizes, which fitNameColumn itself causes, are skipped so that fitting does
    // not loop; the fit is queued so it runs after the header finishes the current resize.
    if (column != 0) QMetaObject::invokeMethod(this, [this] { fitNameColumn(); }, Qt::QueuedConnection);
  });
  setItemDelegate(new FullTextTipDelegate(this));
  connect(columns, &QHeaderView::sectionClicked, this, &CFilesListView::clickColumn);

  s.typedTimer.setSingleShot(true);
  s.typedTimer.setInterval(kTypeAheadMs);
  // When the timer expires the type-ahead sequence ends, and the next key starts a new prefix.
  connect(&s.typedTimer, &QTimer::timeout, this, [this] { state_->typed.clear(); });
}

CFilesListView::~CFilesListView() {
  if (state_->bound) saveColumns();
}

void CFilesListView::bind(const ListContext& context) {
  State& s = *state_;
  s.context = context;
  s.model->setChanceSource(context.computeChance);
  s.bound = true;
  // The stored layout is applied once guiState is known; before bind the constructor's defaults
  // stand.
  applyColumns();
}

// --- Filling ---

void CFilesListView::showFolder(TreeItem item, TreeItem added) {
  State& s = *state_;
  if (item == 0 || !s.ready()) {
    clearList();
    return;
  }
  const bool changed = item != s.shown;
  // Repainting is off while rows are added, so a large folder is not redrawn row by row.
  setUpdatesEnabled(false);
  if (changed)
    fillFolder(item);
  else if (added != 0)
    addSubfolderRow(added);
  else
    addNewestFile();
  setUpdatesEnabled(true);
  // The pending search is taken out and reset before it runs, so it applies to one folder change
  // only; a refresh of the same folder leaves it waiting.
  if (changed && s.pending) {
    const State::PendingSelection pending = std::move(*s.pending);
    s.pending.reset();
    selectNextMatching(pending.text, pending.wholeWord, pending.matchCase, pending.deletedOnly);
  }
}

void CFilesListView::fillFolder(TreeItem item) {
  State& s = *state_;
  clearList();
  s.shown = item;
  const TreeWindow& tree = *s.context.tree;

  // The tree and the folder map are asked before the TreeLock is taken.
  struct Child {
    TreeItem item;
    std::string text;
    int image;
    Ref<FolderItem> folder;
  };
  std::vector<Child> children;
  TreeItem child = tree.firstChild(item);
  // At most kMaxFolderRows children are taken; the rest of a larger folder is not listed.
  for (int n = 0; child != 0 && n < kMaxFolderRows; ++n, child = tree.nextSibling(child)) {
    int image = 0, selectedImage = 0;
    tree.itemImages(child, image, selectedImage);
    children.push_back({child, tree.itemText(child), image,
                        s.context.folders->find(folderIdOf(tree, child))});
  }
  const std::uint32_t folderId = folderIdOf(tree, item);
  const Ref<FolderItem> folder = s.context.folders->find(folderId);

  std::vector<ListRow> rows;
  {
    SharedTreeLock guard(*s.context.treeLock);
    // In the filled order, sub-folder rows come first, then the folder's files that the filter
    // does not hide.
    rows.reserve(children.size() + (folder ? folder->files().size() : 0));
    for (const Child& entry : children)
      rows.push_back(folderRow(entry.item, entry.text, entry.image, entry.folder.get()));
    if (folder)
      for (const FileItem& file : folder->files())
        if (!file.hiddenByFilter)
          rows.push_back(fileRow(file, static_cast<std::int32_t>(folderId)));
  }
  s.model->setRows(std::move(rows));
}

void CFilesListView::addSubfolderRow(TreeItem added) {
  State& s = *state_;
  const TreeWindow& tree = *s.context.tree;
  int image = 0, selectedImage = 0;
  if (!tree.itemImages(added, image, selectedImage)) return;  // deleted meanwhile
  const std::string text = tree.itemText(added);
  const Ref<FolderItem> folder = s.context.folders->find(folderIdOf(tree, added));
  ListRow row;
  {
    SharedTreeLock guard(*s.context.treeLock);
    row = folderRow(added, text, image, folder.get());
  }
  // insertSorted places the row by the current sort, so a growing folder keeps its order without a
  // full refill.
  s.model->insertSorted(std::move(row));
}

void CFilesListView::addNewestFile() {
  State& s = *state_;
  const std::uint32_t folderId = folderIdOf(*s.context.tree, s.shown);
  const Ref<FolderItem> folder = s.context.folders->find(folderId);
  if (!folder) return;
  std::optional<ListRow> row;
  {
    SharedTreeLock guard(*s.context.treeLock);
    const auto& files = folder->files();
    // Only the folder's last file is added, and a file hidden by the filter adds no row.
    if (!files.empty() && !files.back().hiddenByFilter)
      row = fileRow(files.back(), static_cast<std::int32_t>(folderId));
  }
  if (row) s.model->insertSorted(std::move(*row));
}

void CFilesListView::updateSubfolderIcon(TreeItem shown, TreeItem child) {
  State& s = *state_;
  // An update for any folder other than the one shown is ignored.
  if (shown == 0 || shown != s.shown || !s.ready()) return;
  const int row = s.model->rowOfFolder(child);
  int image = 0, selectedImage = 0;
  if (row < 0 || !s.context.tree->itemImages(child, image, selectedImage)) return;
  // setIcon is called only when the image actually differs.
  if (s.model->row(row).icon != image) s.model->setIcon(row, image);
}

void CFilesListView::clearList() {
  State& s = *state_;
  s.model->clear();
  s.shown = 0;
  // Reports that no file is focused, since the rows and the current index are gone.
  emit focusedFileChanged(0, 0);
}

TreeItem CFilesListView::shownFolder() const { return state_->shown; }

// --- Selection ---

std::vector<int> CFilesListView::selectedRowNumbers() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  // selectedRows follows the order of selection, so sorting is what gives list order.
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<RecoveryListEntry> CFilesListView::selectedEntries() const {
  std::vector<RecoveryListEntry> entries;
  for (const int number : selectedRowNumbers()) {
    const ListRow& row = state_->model->row(number);
    RecoveryListEntry entry;
    // Folder rows carry only their tree item; file rows carry their id and name.
    if (row.isFolder()) {
      entry.folderItem = row.folderItem;
    } else {
      entry.fileId = row.fileId;
      entry.fileName = row.name;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool CFilesListView::selectionHasExistingEntry() const {
  const std::vector<int> rows = selectedRowNumbers();
  return std::any_of(rows.begin(), rows.end(), [this](int number) {
    const ListRow& row = state_->model->row(number);
    // True at the first selected row that is neither deleted nor marked; false for an empty
    // selection.
    return row.isFolder() ? isLiveFolderImage(row.icon) : !isDeletedFileIcon(row.icon);
  });
}

void CFilesListView::selectOnly(int row) {
  const QModelIndex index = state_->model->index(row, 0);
  // Clears the other rows and makes this row the current index, which runs currentChanged and so
  // reports the focused file.
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

bool CFilesListView::selectNextMatching(const std::string& text, bool wholeWord, bool matchCase,
                                        bool deletedOnly) {
  const FileListModel& model = *state_->model;
  const QModelIndex current = currentIndex();
  // The search starts after the current row, or at row 0 when there is none, and does not wrap, so
  // a match above the current row is not found.
  for (int number = current.isValid() ? current.row() + 1 : 0; number < model.rowCount();
       ++number) {
    const ListRow& row = model.row(number);
    if (row.isFolder() || (deletedOnly && !isDeletedFileIcon(row.icon))) continue;
    if (matchName(row.name, text, wholeWord, matchCase)) {
      selectOnly(number);
      return true;
    }
  }
  return false;
}

void CFilesListView::setPendingSelection(const std::string& text, bool wholeWord, bool matchCase,
                                         bool deletedOnly) {
  state_->pending = State::PendingSelection{text, wholeWord, matchCase, deletedOnly};
}

void CFilesListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  const FileListModel& model = *state_->model;
  // The index is checked against rowCount before the row is read; a folder row and the absence of
  // a row both report 0, 0.
  const bool onRow = current.isValid() && current.row() < model.rowCount();
  if (onRow && !model.row(current.row()).isFolder()) {
    const ListRow& row = model.row(current.row());
    emit focusedFileChanged(static_cast<std::uint32_t>(row.folderId), row.fileId);
  } else {
    emit focusedFileChanged(0, 0);
  }
}

// --- Columns ---

void CFilesListView::clickColumn(int column) {
  if (column < 0 || column >= kColumnCount) return;
  const FileListModel& model = *state_->model;
  // Example: when sorted by column 2 with direction 1, a click on column 2 sorts with -1, while a
  // click on column 4 sorts column 4 with 1.
  const int direction =
      column == model.sortColumn() ? -model.sortDirection() : model.sortDirection();
  sortRows(column, direction);
}

void CFilesListView::sortRows(int column, int direction) {
  state_->model->sortBy(column, direction);
  header()->setSortIndicator(column, direction < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CFilesListView::applyColumns() {
  const State& s = *state_;
  if (!s.context.guiState) return;
  const ListColumnState layout = s.context.guiState->cpdFLC();
  if (layout.columnCount <= 0) return;
  // count is the smallest of the stored count, the view's column count and the number of stored
  // entries, so a short or long stored layout cannot index out of range.
  const int count = std::min({layout.columnCount, kColumnCount,
                              static_cast<int>(layout.columns.size())});
  for (int column = 0; column < count; ++column) {
    const ListColumnState::Column& stored = layout.columns[static_cast<std::size_t>(column)];
    if (stored.width > 0 && stored.width <= kMaxStoredWidth) setColumnWidth(column, stored.width);
    setColumnHidden(column, stored.visible == 0);
  }
  // The stored order is a permutation of 0..count-1 (ListColumnState checks it).
  if (layout.columnCount == kColumnCount)
    for (int visual = 0; visual < kColumnCount; ++visual) {
      const int logical = layout.columnOrder[static_cast<std::size_t>(visual)];
      // Each step moves the stored logical column into this visual slot; the slots already filled
      // lie to its left and are not disturbed.
      header()->moveSection(header()->visualIndex(logical), visual);
    }
  // sortOrder is passed as the direction, with a negative value meaning descending.
  if (layout.sortColumn >= 0 && layout.sortColumn < kColumnCount)
    sortRows(layout.sortColumn, layout.sortOrder);
}

void CFilesListView::saveColumns() {
  const State& s = *state_;
  if (!s.context.guiState) return;
  ListColumnState layout;  // view style 1: the report view
  layout.columnCount = kColumnCount;
  layout.columns.resize(kColumnCount);
  for (int column = 0; column < kColumnCount; ++column) {
    ListColumnState::Column& stored = layout.columns[static_cast<std::size_t>(column)];
    stored.width = columnWidth(column);
    stored.visible = isColumnHidden(column) ? 0 : 1;
    stored.subItem = column;
    // Records, at each visual position, the logical column shown there; this is the form
    // applyColumns reads back.
    layout.columnOrder[static_cast<std::size_t>(column)] = header()->logicalIndex(column);
  }
  layout.sortColumn = s.model->sortColumn();
  layout.sortOrder = s.model->sortDirection();
  s.context.guiState->setCpdFLC(layout);
}

void CFilesListView::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  // After the scroll bars have settled for the new size.
  QMetaObject::invokeMethod(this, [this] { fitNameColumn(); }, Qt::QueuedConnection);
}

int CFilesListView::dateColumnWidth() const {
  // Two-digit day, month, hour and minute: the widest a short date and time gets.
  const QString widest = QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
  QStyleOptionViewItem option;
  option.initFrom(this);
  // The focus-frame margin plus one pixel is counted on both sides of the text.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1;
  return fontMetrics().horizontalAdvance(widest) + 2 * margin + kDateSlack;
}

void CFilesListView::fitNameColumn() {
  int others = 0;
  for (int column = 1; column < kColumnCount; ++column) others += header()->sectionSize(column);
  const int width = viewport()->width() - others;
  // Example: a 600-pixel viewport with 450 pixels in the other columns gives the name column 150;
  // when the others take 600 or more, the name column falls back to 50.
  setColumnWidth(0, width > 0 ? width : kMinNameWidth);
}

// --- Keyboard and mouse ---

void CFilesListView::activateFocused() {
  const State& s = *state_;
  const QModelIndex current = currentIndex();
  if (!current.isValid() || current.row() >= s.model->rowCount()) return;
  const ListRow& row = s.model->row(current.row());
  // Folder rows open their folder even while a recovery runs; only file rows are blocked by
  // recoveryRunning.
  if (row.isFolder()) {
    emit folderActivated(row.folderItem);
    return;
  }
  if (s.context.recoveryRunning && s.context.recoveryRunning()) return;
  // The activated file becomes the only selection, so the recovery takes just this row.
  selectOnly(current.row());
  emit recoverRequested();
}

void CFilesListView::keyPressEvent(QKeyEvent* event) {
  // Return and Enter are consumed here, so the base view never sees them.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    activateFocused();
    event->accept();
    return;
  }
  if (typeAhead(*event)) {
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

// Left empty so that QTreeView's built-in keyboard search cannot move the current row alongside
// typeAhead.
void CFilesListView::keyboardSearch(const QString&) {}

bool CFilesListView::typeAhead(const QKeyEvent& event) {
  State& s = *state_;
  const int count = s.model->rowCount();
  // Keys with Ctrl or Alt are left to shortcuts and to the base view.
  if (count == 0 || (event.modifiers() & (Qt::AltModifier | Qt::ControlModifier))) return false;
  const QString text = event.text();
  if (text.size() != 1) return false;
  const QChar character = text.front();
  const bool space = character == QLatin1Char(' ');
  // A space counts only inside a sequence, so a lone space still goes to the base view.
  if (!character.isLetterOrNumber() && !(space && !s.typed.isEmpty())) return false;

  if (s.typed.isEmpty()) s.typedTimer.start();  // the sequence lasts from its first key
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  // A repeated character steps to the next row with the same beginning. A new character
  // lengthens the prefix, which the row found so far may still carry.
  int start = current + 1;
  // Example: after "b" found row 4, a second "b" keeps the text "b" and searches from row 5,
  // whereas an "o" makes "bo" and searches from row 4 itself.
  if (s.typed.isEmpty() || s.typed.back() != character) {
    if (!s.typed.isEmpty()) start = std::max(current, 0);
    s.typed += character;
  }
  for (int step = 0; step < count; ++step) {
    // The search wraps past the last row to row 0 and visits each row once.
    const int number = (start + step) % count;
    if (s.model->row(number).displayName.startsWith(s.typed, Qt::CaseInsensitive)) {
      selectOnly(number);
      return true;
    }
  }
  // When no row matches, the sequence is dropped but the key is still taken, so it does not reach
  // the base view.
  s.typed.clear();
  return true;
}

void CFilesListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  // The base handling runs first, and only a left double-click on a row activates.
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
    activateFocused();
}

void CFilesListView::contextMenuEvent(QContextMenuEvent* event) {
  const State& s = *state_;
  const std::vector<int> rows = selectedRowNumbers();
  if (rows.empty()) return;
  QMenu menu(this);
  QAction* recover =
      menu.addAction(themeIcon({"document-save"}, QStyle::SP_DialogSaveButton),
                     QString::fromStdString(resourceText(kRecoverCommand)));
  // Recover stays in the menu but is disabled while a recovery runs.
  recover->setEnabled(!(s.context.recoveryRunning && s.context.recoveryRunning()));
  connect(recover, &QAction::triggered, this, &CFilesListView::recoverRequested);
  if (rows.size() == 1) {
    const ListRow& row = s.model->row(rows.front());
    // The sector viewer is offered only when one file with a size above 0 is selected.
    if (!row.isFolder() && row.size > 0) {
      const auto folderId = static_cast<std::uint32_t>(row.folderId);
      const std::uint32_t fileId = row.fileId;
      QAction* sectors = menu.addAction(QString::fromStdString(resourceText(kSectorViewerCommand)));
      sectors->setObjectName("32806");
      connect(sectors, &QAction::triggered, this, [this, folderId, fileId] { emit sectorViewerRequested(folderId, fileId); });
    }
  }
  // Log file info needs the same single non-empty file, and info mode as well.
  if (s.context.infoMode && rows.size() == 1) {
    const ListRow& row = s.model->row(rows.front());
    if (!row.isFolder() && row.size > 0) {
      const auto folderId = static_cast<std::uint32_t>(row.folderId);
      const std::uint32_t fileId = row.fileId;
      QAction* logInfo = menu.addAction(QString::fromStdString(resourceText(TextId::LogFileInfo)));
      connect(logInfo, &QAction::triggered, this,
              [this, folderId, fileId] { emit logFileInfoRequested(folderId, fileId); });
    }
  }
  // Recover is the default entry, which Enter triggers in the menu.
  menu.setDefaultAction(recover);
  // A keyboard request has no pointer position, so the menu then opens near the viewport's corner.
  const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                        ? viewport()->mapToGlobal(QPoint(kMenuOffset, kMenuOffset))
                        : event->globalPos();
  menu.exec(at);
}

}  // namespace bravik::ui
