/*
 * Tests the file list view over a headless tree, a folder map and a stubbed chance calculator.
 * SetUp builds a root with the sub-folders Docs and Trash, five root files (one hidden by the
 * filter) and six Docs files, then binds the view through a ListContext. Each test calls
 * showFolder to fill the model, then checks cell texts, icons, sort order, selection, signals,
 * menus and column layout.
 */
#include "ui/CFilesListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <map>
#include <utility>

#include "base/HeadlessTreeWindow.h"
#include "services/ResourceLibrary.h"
#include "app/settings/GuiStateStore.h"
#include "fs/FolderMap.h"
#include "fs/TreeLock.h"
#include "ui/Icons.h"

// Readable failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace bravik::ui {
namespace {

constexpr std::uint32_t kRootId = 5;
// 2020-01-02 03:04:05 UTC as a FILETIME.
constexpr std::uint64_t kUnixTime = 1577934245;
// FILETIME counts 100-nanosecond units from 1601. 11644473600 is the number of seconds from then
// to the Unix epoch, and multiplying by 10^7 turns seconds into those units.
constexpr std::uint64_t kFileTime = (kUnixTime + 11644473600ull) * 10000000ull;

enum Column { Name, Size, Type, Chance, Modified, Created };

QString resource(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

class CFilesListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = addFolder(kTreeRoot, ".", ImageMarkedFolder, kRootId);
    docs = addFolder(root, "Docs", ImageFolder, 100);
    trash = addFolder(root, "Trash", ImageDeletedFolder, 101);
    addFile(kRootId, 1, "b.txt", 5000, true, ChanceGood);
    addFile(kRootId, 2, "a.png", 300000, false, ChanceNone);
    addFile(kRootId, 3, "c", 99, true, ChanceUnknown);
    addFile(kRootId, 4, "d.PNG", 150, true, ChanceUnknown);
    addFile(kRootId, 5, "hidden.doc", 10, true, ChanceGood).hiddenByFilter = 1;
    // Docs files get ids from nextFileId, which starts at 10, all deleted with a good chance.
    for (const char* name : {"notes.txt", "Apple.txt", "budget.xls", "abc.txt", "avocado.txt",
                             "ab.doc"})
      addFile(100, nextFileId++, name, 10, true, ChanceGood);
    // Only files whose stored chance is unknown are passed to computeChance. File 4 then resolves
    // to Fair, while file 3 has no entry and stays unknown.
    chances[4] = ChanceFair;  // what the chance analyser says for d.PNG

    ListContext context;
    context.tree = &tree;
    context.folders = &folders;
    context.treeLock = &treeLock;
    context.guiState = &guiState;
    // Each request is logged, so tests can check which files were computed and in what order.
    context.computeChance = [this](std::uint32_t folderId, std::uint32_t fileId) {
      chanceRequests.emplace_back(folderId, fileId);
      const auto known = chances.find(fileId);
      return known == chances.end() ? std::int32_t{ChanceUnknown} : known->second;
    };
    // This reads the member on every call, so a test can flip recoveryRunning between key presses.
    context.recoveryRunning = [this] { return recoveryRunning; };
    view.bind(context);
  }

  // The folder's numeric id doubles as the tree item's data, which is how the view looks it up in
  // the folder map.
  TreeItem addFolder(TreeItem parent, const char* name, int image, std::uint32_t id) {
    folders.insert(id, makeRef<FolderItem>(id));
    folders.find(id)->setTimes(kFileTime, kFileTime);
    return tree.insertItem(parent, kTreeLast, name, image, image, static_cast<std::int32_t>(id));
  }

  FileItem& addFile(std::uint32_t folderId, std::uint32_t id, const char* name,
                    std::uint64_t size, bool deleted, std::int32_t chance) {
    Ref<FolderItem> folder = folders.find(folderId);
    // Files are added under the exclusive tree lock that the view's readers also use.
    ExclusiveTreeLock guard(treeLock);
    folder->addFile(id, DataLocation(), name, size, kFileTime, kFileTime, deleted);
    FileItem& file = folder->files().back();
    file.chance = static_cast<std::int8_t>(chance);
    return file;
  }

  QString cell(int row, int column) const {
    return view.model()->index(row, column).data().toString();
  }
  QStringList names() const {
    QStringList all;
    for (int row = 0; row < view.model()->rowCount(); ++row) all << cell(row, Name);
    return all;
  }
  QList<int> selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows()) rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // QIcon cannot be compared directly, so both icons are rendered at 16 pixels and the images are
  // compared.
  bool hasImage(int row, int image) const {
    const QIcon icon = view.model()->index(row, Name).data(Qt::DecorationRole).value<QIcon>();
    return icon.pixmap(16).toImage() == imageIcon(image).pixmap(16).toImage();
  }
  // Clicks the middle of the section in the header's viewport, so sorting runs through the
  // header's own click handling.
  void clickHeader(int column) {
    QHeaderView* header = view.header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  void typeKey(char key) { QTest::keyClick(&view, key); }
  void selectRows(std::initializer_list<int> rows) {
    view.clearSelection();
    for (int row : rows)
      view.selectionModel()->select(view.model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Opens the context menu from the keyboard and returns its entries (text, enabled); with
  // `trigger`, the entry of that text is chosen.
  std::vector<std::pair<QString, bool>> contextMenu(const QString& trigger = QString()) {
    // The timer fires inside the menu's event loop, after the menu has opened. It records every
    // entry, triggers the matching one and closes the menu so the send below returns.
    std::vector<std::pair<QString, bool>> entries;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* action : menu->actions()) {
        entries.emplace_back(action->text(), action->isEnabled());
        if (action->text() == trigger) action->trigger();
      }
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                            view.mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(&view, &event);
    // With no menu open, the queued timer would otherwise fire during a later call. Processing
    // events here runs it now, and it finds no popup.
    QCoreApplication::processEvents();  // the check runs even when no menu opened
    return entries;
  }

  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock treeLock{false};
  GuiStateStore guiState;  // outlives the list, which stores its columns when destroyed
  CFilesListView view;
  TreeItem root = 0, docs = 0, trash = 0;
  std::uint32_t nextFileId = 10;
  std::map<std::uint32_t, std::int32_t> chances;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> chanceRequests;
  bool recoveryRunning = false;
};

// Row order is Docs, Trash, b.txt, a.png, c, d.PNG.
TEST_F(CFilesListViewTest, RowsAndTextsOfAFolder) {
  view.showFolder(root, 0);
  EXPECT_EQ(view.shownFolder(), root);
  // Sub-folders in tree order, then the files as found; the hidden file is left out.
  ASSERT_EQ(names(), (QStringList{"Docs", "Trash", "b.txt", "a.png", "c", "d.PNG"}));

  EXPECT_TRUE(hasImage(0, ImageFolder));
  EXPECT_TRUE(hasImage(1, ImageDeletedFolder));
  // A deleted folder row has no size and no chance text.
  for (int column : {Size, Chance}) EXPECT_EQ(cell(1, column), "") << column;
  EXPECT_EQ(cell(0, Type), resource(61283));

  // A deleted file: image 2 and its chance; an existing one with chance 4: no chance text.
  EXPECT_TRUE(hasImage(2, ImageDeletedLike2));
  // Deleted b.txt, with its stored Good chance, shows that chance's resource text.
  EXPECT_EQ(cell(2, Chance), resource(61237));
  // a.png exists, so it shows image 0, and its ChanceNone shows nothing.
  EXPECT_TRUE(hasImage(3, 0));
  EXPECT_EQ(cell(3, Chance), "");
  // Unknown chances are computed when shown: still unknown gives "???".
  EXPECT_EQ(cell(4, Chance), "???");
  // d.PNG was unknown, and computeChance returned Fair for it.
  EXPECT_EQ(cell(5, Chance), resource(61238));
  // Only the two unknown files were computed, in row order.
  EXPECT_EQ(chanceRequests,
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kRootId, 3}, {kRootId, 4}}));

  // Type names by extension, ignoring case; a name without extension is a plain file.
  const QString png =
      QMimeDatabase().mimeTypeForFile("x.png", QMimeDatabase::MatchExtension).comment();
  // Guards against a system MIME database with no comment for PNG, which would make the next
  // checks compare empty texts.
  ASSERT_FALSE(png.isEmpty());
  EXPECT_EQ(cell(3, Type), png);
  EXPECT_EQ(cell(5, Type), png);
  // c has no extension, so it gets the plain-file resource text.
  EXPECT_EQ(cell(4, Type), resource(61284));
  // 5000 / 1024 = 4.8828, shown with two decimals as 4.88KB.
  EXPECT_EQ(cell(2, Size), "4.88KB");

  // Dates are shown in the local short format, for both folder rows and file rows.
  const QString when =
      QLocale().toString(QDateTime::fromSecsSinceEpoch(kUnixTime), QLocale::ShortFormat);
  for (int row : {0, 2}) {
    EXPECT_EQ(cell(row, Modified), when);
    EXPECT_EQ(cell(row, Created), when);
  }
}

TEST_F(CFilesListViewTest, SizeTexts) {
  const TreeItem sizes = addFolder(kTreeRoot, "sizes", ImageFolder, 200);
  // Each file is named by the text its size should show. Sizes below 100 are whole bytes, and each
  // unit switches to the next at 100 of itself: 102399 / 1024 = 99.999 gives 100.00KB, while
  // 102400 gives 0.10MB. 5 << 40 bytes shows as 5120.00GB because there is no larger unit.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 Bytes"},         {99, "99 Bytes"},     {100, "0.10KB"},
      {102399, "100.00KB"},   {102400, "0.10MB"},   {104857599, "100.00MB"},
      {104857600, "0.10GB"},  {5ull << 40, "5120.00GB"}};
  // The files are not deleted and have no chance, so only the size and name columns matter here.
  for (const auto& [size, text] : cases) addFile(200, nextFileId++, text, size, false, ChanceNone);
  view.showFolder(sizes, 0);
  // The sizes folder is a new top-level item with no sub-folders, so its rows are exactly the
  // files.
  ASSERT_EQ(view.model()->rowCount(), static_cast<int>(std::size(cases)));
  for (int row = 0; row < view.model()->rowCount(); ++row)
    EXPECT_EQ(cell(row, Size), cell(row, Name));
}

TEST_F(CFilesListViewTest, HeaderClicksSortAndReverse) {
  view.resize(600, 300);
  view.show();
  view.showFolder(root, 0);

  // First click sorts ascending. Folders come first, as if of zero size, then c 99, d.PNG 150,
  // b.txt 5000 and a.png 300000.
  clickHeader(Size);
  EXPECT_EQ(names(), (QStringList{"Docs", "Trash", "c", "d.PNG", "b.txt", "a.png"}));
  // Descending puts the folders last, yet Docs still comes before Trash, so equal keys keep their
  // earlier order.
  clickHeader(Size);  // the largest file first, the folders (equal sizes, same order) after them
  EXPECT_EQ(names(), (QStringList{"a.png", "b.txt", "d.PNG", "c", "Docs", "Trash"}));
  EXPECT_EQ(view.header()->sortIndicatorSection(), Size);
  EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);

  // Another column keeps the direction; its second click reverses it.
  clickHeader(Name);
  // Descending by name with case ignored: d.PNG, c, b.txt, a.png. The folders, now at the end, are
  // also in reverse name order.
  EXPECT_EQ(names(), (QStringList{"d.PNG", "c", "b.txt", "a.png", "Trash", "Docs"}));
  clickHeader(Name);
  EXPECT_EQ(names(), (QStringList{"Docs", "Trash", "a.png", "b.txt", "c", "d.PNG"}));

  // Chances sort with unknown ones computed first: Good (b), Fair (d), unknown (c), none (a).
  clickHeader(Chance);
  // Chance sorts ascending here, keeping the direction that the second Name click set.
  EXPECT_EQ(names(), (QStringList{"Docs", "Trash", "b.txt", "d.PNG", "c", "a.png"}));

  // The selection follows its row.
  view.selectionModel()->select(view.model()->index(2, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Reversing moves b.txt from row 2 to row 3, and its selection moves with it.
  clickHeader(Chance);
  ASSERT_EQ(selectedRows(), QList<int>{3});
  EXPECT_EQ(view.selectedEntries().front().fileName, "b.txt");
}

// The incremental path: a second showFolder of the shown folder adds only what is new.
TEST_F(CFilesListViewTest, IncrementalRefreshInsertsAtTheSortedPlace) {
  view.showFolder(root, 0);
  // clickColumn sorts by name ascending without a mouse click, setting the place where new rows
  // must go.
  view.clickColumn(Name);

  addFile(kRootId, 50, "bb.txt", 1, true, ChanceGood);
  // bb.txt lands between b.txt and c, not at the end.
  view.showFolder(root, 0);
  EXPECT_EQ(names(), (QStringList{"Docs", "Trash", "a.png", "b.txt", "bb.txt", "c", "d.PNG"}));

  // The second showFolder argument passes the new sub-folder, which is then inserted in name order
  // among the folders.
  const TreeItem music = addFolder(root, "Music", ImageFolder, 102);
  view.showFolder(root, music);
  EXPECT_EQ(names(),
            (QStringList{"Docs", "Music", "Trash", "a.png", "b.txt", "bb.txt", "c", "d.PNG"}));

  // A newest file hidden by the filter adds nothing.
  addFile(kRootId, 51, "aa.txt", 1, true, ChanceGood).hiddenByFilter = 1;
  // Eight rows stay: the hidden file is skipped in the refresh just as in a full fill.
  view.showFolder(root, 0);
  EXPECT_EQ(view.model()->rowCount(), 8);

  // A sub-folder's new image reaches its row, but only while its parent is shown.
  tree.setItemImages(music, ImageMarkedFolder, ImageMarkedFolder);
  // docs is not the shown folder, so Music's row, row 1, keeps its old image.
  view.updateSubfolderIcon(docs, music);
  EXPECT_TRUE(hasImage(1, ImageFolder));
  // With root as the parent, the new marked image reaches Music's row.
  view.updateSubfolderIcon(root, music);
  EXPECT_TRUE(hasImage(1, ImageMarkedFolder));
}

// A pending selection is applied after the next folder change. In Docs, budget.xls is row 2 and
// also becomes current.
TEST_F(CFilesListViewTest, PendingSelectionAfterAFolderChange) {
  view.showFolder(root, 0);
  view.setPendingSelection("budget", false, false, false);
  view.showFolder(docs, 0);
  ASSERT_EQ(selectedRows(), QList<int>{2});
  EXPECT_EQ(view.currentIndex().row(), 2);

  // Used once: the next folder change selects nothing, although "b.txt" would match.
  view.showFolder(root, 0);
  // The pattern was cleared when it was used, so b.txt in root is not selected.
  EXPECT_TRUE(selectedRows().isEmpty());

  // A pattern matching nothing in the new folder leaves the selection empty.
  view.setPendingSelection("zzz", false, false, false);
  view.showFolder(docs, 0);
  EXPECT_TRUE(selectedRows().isEmpty());
}

TEST_F(CFilesListViewTest, SelectNextMatchingGoesOnAfterTheFocusedRow) {
  view.showFolder(root, 0);
  // Folder rows are skipped even when their names match.
  EXPECT_TRUE(view.selectNextMatching("t", false, false, false));
  // Nothing is focused, so the search starts at the first row. "t" is matched inside names, since
  // b.txt is found.
  EXPECT_EQ(selectedRows(), QList<int>{2});  // b.txt, not "Docs" or "Trash"
  // From b.txt onward no later row contains "txt", and the search does not wrap back.
  EXPECT_FALSE(view.selectNextMatching("txt", false, false, false));
  // Deleted only skips the existing a.png.
  view.setCurrentIndex(view.model()->index(2, 0));
  // The fourth argument limits the search to deleted files. After row 2, existing a.png in row 3
  // is passed over for d.PNG in row 5.
  EXPECT_TRUE(view.selectNextMatching("*.png", false, false, true));
  EXPECT_EQ(selectedRows(), QList<int>{5});
}

TEST_F(CFilesListViewTest, EnterActivatesTheFocusedRow) {
  QSignalSpy folderSpy(&view, &CFilesListView::folderActivated);
  QSignalSpy recoverSpy(&view, &CFilesListView::recoverRequested);
  view.showFolder(root, 0);

  // Row 1 is Trash, a folder row, so Return emits folderActivated with its tree item and no
  // recovery.
  view.setCurrentIndex(view.model()->index(1, 0));
  QTest::keyClick(&view, Qt::Key_Return);
  ASSERT_EQ(folderSpy.count(), 1);
  EXPECT_EQ(folderSpy.front().front().value<TreeItem>(), trash);
  EXPECT_EQ(recoverSpy.count(), 0);

  // A file row becomes the only selected row and is recovered, unless a recovery runs.
  view.selectAll();
  // Moving the current row with NoUpdate leaves all six rows selected, so Enter must narrow the
  // selection itself.
  view.selectionModel()->setCurrentIndex(view.model()->index(3, 0), QItemSelectionModel::NoUpdate);
  // While a recovery runs, Enter on a file row does nothing.
  recoveryRunning = true;
  QTest::keyClick(&view, Qt::Key_Enter);
  EXPECT_EQ(recoverSpy.count(), 0);
  recoveryRunning = false;
  // Now Enter reduces the selection to the focused row 3, a.png (file id 2), and requests its
  // recovery.
  QTest::keyClick(&view, Qt::Key_Enter);
  EXPECT_EQ(recoverSpy.count(), 1);
  // The recovery request did not also emit folderActivated, as the next check confirms.
  ASSERT_EQ(selectedRows(), QList<int>{3});
  const std::vector<RecoveryListEntry> entries = view.selectedEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].fileId, 2u);
  EXPECT_EQ(entries[0].fileName, "a.png");
  EXPECT_EQ(folderSpy.count(), 1);

  // A double click activates the row under the mouse.
  view.resize(600, 300);
  view.show();
  // The view must be shown and sized so that row 0, Docs, has a visual rect to double-click.
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                     view.visualRect(view.model()->index(0, 0)).center());
  ASSERT_EQ(folderSpy.count(), 2);
  EXPECT_EQ(folderSpy.back().front().value<TreeItem>(), docs);
}

// focusedFileChanged carries the folder id and file id of the focused file, and zeros for a folder
// row.
TEST_F(CFilesListViewTest, SelectedEntriesAndTheFocusedFile) {
  QSignalSpy focusSpy(&view, &CFilesListView::focusedFileChanged);
  view.showFolder(root, 0);
  // Row 2 is b.txt, file 1 of the root folder.
  view.setCurrentIndex(view.model()->index(2, 0));
  ASSERT_FALSE(focusSpy.isEmpty());
  EXPECT_EQ(focusSpy.back(), (QList<QVariant>{kRootId, 1u}));
  // setCurrentIndex also selects row 0, Docs, which stays in the selection below.
  view.setCurrentIndex(view.model()->index(0, 0));
  EXPECT_EQ(focusSpy.back(), (QList<QVariant>{0u, 0u}));

  // Adds c (row 4). Entries come in row order: a folder entry carries its tree item, and a file
  // entry carries 0 there plus its file id.
  view.selectionModel()->select(view.model()->index(4, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
  const std::vector<RecoveryListEntry> entries = view.selectedEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].folderItem, docs);
  // A file entry carries no tree item.
  EXPECT_EQ(entries[1].folderItem, 0u);
  EXPECT_EQ(entries[1].fileId, 3u);
  // Docs is a plain folder: an existing entry. Trash and deleted files are not.
  EXPECT_TRUE(view.selectionHasExistingEntry());
  // Swaps Docs for Trash. Trash is a deleted folder and c is deleted, so nothing existing remains
  // selected.
  view.selectionModel()->select(view.model()->index(0, 0),
                                QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  view.selectionModel()->select(view.model()->index(1, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_FALSE(view.selectionHasExistingEntry());

  // clearList empties the model and resets the focused file to zeros.
  view.clearList();
  EXPECT_EQ(view.shownFolder(), 0u);
  EXPECT_EQ(view.model()->rowCount(), 0);
  EXPECT_EQ(focusSpy.back(), (QList<QVariant>{0u, 0u}));
}

// The context menu is tested in info mode, which adds the log entry to the menu.
TEST_F(CFilesListViewTest, ContextMenuOffersRecoverAndInInfoModeTheFileLog) {
  ListContext context;
  context.tree = &tree;
  context.folders = &folders;
  context.treeLock = &treeLock;
  context.recoveryRunning = [this] { return recoveryRunning; };
  // infoMode is what adds the "Log file info..." entry. Its text is literal here, with no resource
  // id.
  context.infoMode = true;
  view.bind(context);
  view.show();
  view.showFolder(root, 0);
  QSignalSpy recoverSpy(&view, &CFilesListView::recoverRequested);
  QSignalSpy logSpy(&view, &CFilesListView::logFileInfoRequested);
  const QString recover = resource(32778);
  const QString logInfo = "Log file info...";
  const QString sectors = resource(32806);

  // An empty selection opens no menu at all, so no entries are recorded.
  EXPECT_TRUE(contextMenu().empty());  // nothing selected: no menu

  // The sector viewer and log entries need exactly one non-empty file.
  selectRows({2});  // b.txt, 5000 bytes
  using Entries = std::vector<std::pair<QString, bool>>;
  // Triggering the log entry emits logFileInfoRequested with the folder id and file id of b.txt.
  EXPECT_EQ(contextMenu(logInfo), (Entries{{recover, true}, {sectors, true}, {logInfo, true}}));
  ASSERT_EQ(logSpy.count(), 1);
  EXPECT_EQ(logSpy.front(), (QList<QVariant>{kRootId, 1u}));

  recoveryRunning = true;
  EXPECT_EQ(contextMenu(), (Entries{{recover, false}, {sectors, true}, {logInfo, true}}));
  recoveryRunning = false;
  // A folder, two rows, or an empty file: no log entry and no sector viewer.
  for (const auto& rows : {std::initializer_list<int>{0}, {2, 3}}) {
    // A folder row alone, or two file rows, leaves only Recover. Triggering it counts toward
    // recoverSpy.
    selectRows(rows);
    EXPECT_EQ(contextMenu(recover), (Entries{{recover, true}}));
  }
  // A zero-size file is appended at the end of the unsorted list, becoming row 6.
  addFile(kRootId, 60, "empty", 0, true, ChanceGood);
  view.showFolder(root, 0);
  selectRows({6});
  EXPECT_EQ(contextMenu(), (Entries{{recover, true}}));
  // Two recover requests, one from each selection the loop triggered.
  EXPECT_EQ(recoverSpy.count(), 2);
}

// Docs rows in order: notes 0, Apple 1, budget 2, abc 3, avocado 4, ab.doc 5.
TEST_F(CFilesListViewTest, TypeAheadFindsRowsByPrefix) {
  view.showFolder(docs, 0);  // notes, Apple, budget, abc, avocado, ab.doc
  // Matching ignores case, so "a" finds Apple in row 1.
  typeKey('a');
  EXPECT_EQ(view.currentIndex().row(), 1);
  // "ab" does not match row 1, so the search moves on to abc in row 3.
  typeKey('b');  // "ab"
  EXPECT_EQ(view.currentIndex().row(), 3);
  // The typed text stays "ab" but moves past row 3: avocado fails, ab.doc in row 5 matches.
  typeKey('b');  // the same letter again steps on
  EXPECT_EQ(view.currentIndex().row(), 5);
  EXPECT_EQ(selectedRows(), QList<int>{5});

  // After the pause a new sequence starts, and "a" searches on from row 5, wrapping to Apple.
  QTest::qWait(600);  // the sequence has ended
  typeKey('a');       // wraps round to the first row with "a"
  EXPECT_EQ(view.currentIndex().row(), 1);
  // A repeated "a" steps to the next row starting with "a" after Apple, which is abc in row 3.
  typeKey('a');
  EXPECT_EQ(view.currentIndex().row(), 3);
  // No row starts with "z", so the current row is not changed.
  typeKey('z');  // no row: the focus stays
  EXPECT_EQ(view.currentIndex().row(), 3);
}

TEST_F(CFilesListViewTest, NameColumnTakesTheWidthLeft) {
  view.show();
  view.resize(800, 300);
  // The other columns keep their own widths; only Name is resized to fill the viewport.
  int others = 0;
  for (int column : {Size, Type, Chance, Modified, Created}) others += view.columnWidth(column);
  // The width is applied after the resize is handled, hence the wait.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return view.columnWidth(Name) == view.viewport()->width() - others; }));

  // When the other columns exceed the viewport, the name column falls back to 50 pixels instead of
  // a negative remainder.
  view.resize(120, 300);  // narrower than the other columns
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.columnWidth(Name) == 50; }));
}

// At the default widths the dates are shown whole; a column the user widens takes its width
// from the name column; a cell cut short shows its whole text as a tool tip, one that fits none.
TEST_F(CFilesListViewTest, DatesFitTheNameTakesTheRestAndCutCellsShowTheirText) {
  {
    // 2026-12-28 11:58 UTC: two-digit day, month and hour.
    constexpr std::uint64_t kLate = (1798459080ull + 11644473600ull) * 10000000ull;
    // The added file goes in under the lock, straight into the folder, without the addFile helper.
    ExclusiveTreeLock guard(treeLock);
    folders.find(kRootId)->addFile(50, DataLocation(), "late.txt", 10, kLate, kLate, true);
  }
  view.showFolder(root, 0);
  view.show();
  view.resize(900, 300);
  // Every date cell's delegate size hint must fit in its column's default width, including the
  // wide late date.
  for (int row = 0; row < view.model()->rowCount(); ++row)
    for (int column : {Modified, Created})
      EXPECT_LE(view.itemDelegate()->sizeHint(QStyleOptionViewItem(), view.model()->index(row, column)).width(),
                view.columnWidth(column))
          << cell(row, column).toStdString();
  // True when the name column takes exactly the viewport width left by the other five columns.
  const auto fitted = [&] {
    int others = 0;
    for (int column : {Size, Type, Chance, Modified, Created}) others += view.columnWidth(column);
    return view.columnWidth(Name) == view.viewport()->width() - others;
  };
  ASSERT_TRUE(QTest::qWaitFor(fitted));
  // Widening Type by 100 must shrink Name by the same amount, so the total still fits the
  // viewport.
  view.setColumnWidth(Type, view.columnWidth(Type) + 100);
  ASSERT_TRUE(QTest::qWaitFor(fitted));

  const QModelIndex type = view.model()->index(names().indexOf("a.png"), Type);
  // Sends a tool-tip help event to the centre of the cell and returns the tip shown, or empty when
  // none appears.
  const auto tipAt = [&](const QModelIndex& index) {
    QToolTip::hideText();
    const QPoint at = view.visualRect(index).center();
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  // At its widened width the type text fits, so no tip is shown.
  EXPECT_EQ(tipAt(type), "");
  view.setColumnWidth(Type, 12);
  // At 12 pixels the type text is cut, and the tip shows the cell's whole text.
  EXPECT_EQ(tipAt(type), cell(names().indexOf("a.png"), Type));
}

TEST_F(CFilesListViewTest, ColumnLayoutIsStoredAndRestored) {
  view.setColumnWidth(Type, 77);
  // Moves the Created column to the first visual position.
  view.header()->moveSection(view.header()->visualIndex(Created), 0);
  // Two clicks on Size leave the sort descending, stored as sortOrder -1.
  view.clickColumn(Size);
  view.clickColumn(Size);
  // saveColumns writes the layout into guiState, read back as cpdFLC.
  view.saveColumns();
  const ListColumnState stored = guiState.cpdFLC();
  EXPECT_EQ(stored.columnCount, 6);
  EXPECT_EQ(stored.sortColumn, Size);
  EXPECT_EQ(stored.sortOrder, -1);

  // A fresh view bound to the same GUI state, with no tree or folders, takes the stored widths,
  // order and sort when bound.
  CFilesListView restored;
  ListContext context;
  context.guiState = &guiState;
  restored.bind(context);
  EXPECT_EQ(restored.columnWidth(Type), 77);
  EXPECT_EQ(restored.header()->logicalIndex(0), static_cast<int>(Created));
  EXPECT_EQ(restored.header()->sortIndicatorSection(), Size);
  EXPECT_EQ(restored.header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

}  // namespace
}  // namespace bravik::ui
