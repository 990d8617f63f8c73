// The advanced filter, the search by name and the deep-analysis options in the main window, on
// the filter fixture volume (see tests/support/FilterCases.h for what it holds).
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <cstdlib>
#include <set>

#include "app/Startup.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "signatures/ProgramSignatureLibrary.h"
#include "signatures/SignatureLibrary.h"
#include "tests/support/Fixtures.h"
#include "ui/CFilesListView.h"
#include "ui/CFilesTreeView.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/DeepAnalysisOptionsDialog.h"
#include "ui/FilterDialog.h"
#include "ui/NameSearchDialog.h"
#include "tests/ui/MainWindowTestSupport.h"

namespace bravik::test {
namespace {

class FilterSearchGui : public MainWindowTest {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    MainWindowTest::SetUp();
    image_ = unpackFixture("filter-fat", dir_);
    ASSERT_FALSE(image_.empty());
  }

  // Commands are enabled by the window's refresh timer once the analysis has ended.
  static void waitUntilEnabled(ui::CMainFrame& frame, std::uint32_t command) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.action(command)->isEnabled(); }, 10000)) << command;
  }
  static void runWhenEnabled(ui::CMainFrame& frame, std::uint32_t command) {
    waitUntilEnabled(frame, command);
    frame.runCommand(command);
  }

  // The names the list shows for the tree item `name`.
  static std::set<QString> listed(ui::CMainFrame& frame, const QString& name) {
    frame.tree().selectItem(ui::treeItemOf(findTreeItem(frame.tree(), name)));
    QTest::qWait(50);
    std::set<QString> names;
    QAbstractItemModel* rows = frame.list().model();
    for (int row = 0; row < rows->rowCount(); ++row) names.insert(rows->index(row, 0).data().toString());
    return names;
  }

  std::filesystem::path image_;
};

TEST_F(FilterSearchGui, TheFilterDialogFiltersTheTreeAndTheList) {
  ui::CMainFrame frame(app_);
  analyse(frame, image_);
  const std::set<QString> all = listed(frame, ".");
  EXPECT_TRUE(all.count("Live notes.txt") && all.count("Plain") && all.count("Photo below.jpg"));

  // Deleted files only, named *.jpg, of at least 100 KB: chosen in the dialog's advanced layout.
  // The dialog's answers are queued only once the command can run, so they reach its dialog.
  waitUntilEnabled(frame, ui::CmdAdvancedFilter);
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<ui::FilterDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QRadioButton*>("1112")->setChecked(true);
    dialog->findChild<QComboBox*>("1088")->setEditText("*.jpg");
    if (dialog->findChild<QWidget*>("1110")->isHidden()) QTest::mouseClick(dialog->findChild<QPushButton*>("1109"), Qt::LeftButton);
    dialog->findChild<QCheckBox*>("1098")->setChecked(true);
    dialog->findChild<QComboBox*>("1099")->setCurrentIndex(0);
    dialog->findChild<QSpinBox*>("1032")->setValue(100);
    dialog->findChild<QCheckBox*>("1108")->setChecked(true);
    dialog->accept();
  });
  runWhenEnabled(frame, ui::CmdAdvancedFilter);
  EXPECT_TRUE(frame.filter().isActive());
  EXPECT_TRUE(frame.action(ui::CmdAdvancedFilter)->isChecked());
  EXPECT_EQ(listed(frame, "."), (std::set<QString>{"Album", "Photo at bound.jpg", "Photo above.JPG"}));
  EXPECT_TRUE(findTreeItem(frame.tree(), "Plain")->isHidden());
  EXPECT_TRUE(findTreeItem(frame.tree(), "Gone")->isHidden());
  EXPECT_EQ(listed(frame, "Album"), (std::set<QString>{"Beach day.jpg"}));
  // The mask was remembered.
  EXPECT_EQ(app_.settings.cpdslNameMasks().front(), "*.jpg");

  // The command again switches the filter off: everything shows again.
  runWhenEnabled(frame, ui::CmdAdvancedFilter);
  EXPECT_FALSE(frame.filter().isActive());
  EXPECT_FALSE(findTreeItem(frame.tree(), "Plain")->isHidden());
  EXPECT_EQ(listed(frame, "."), all);
}

TEST_F(FilterSearchGui, SearchByNameFindsAFileInAFolderNotExpandedAndFindNextWrapsToNothing) {
  ui::CMainFrame frame(app_);
  analyse(frame, image_);
  QTreeWidgetItem* deepest = findTreeItem(frame.tree(), "Level b");
  ASSERT_NE(deepest, nullptr);
  EXPECT_FALSE(deepest->parent()->isExpanded());
  frame.tree().selectItem(ui::treeItemOf(findTreeItem(frame.tree(), ".")));

  waitUntilEnabled(frame, ui::CmdSearchByName);
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<ui::NameSearchDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("1015")->setText("TINY PIC");
    dialog->findChild<QCheckBox*>("1021")->setChecked(true);
    dialog->accept();
  });
  runWhenEnabled(frame, ui::CmdSearchByName);
  EXPECT_EQ(frame.tree().currentItem(), deepest);
  EXPECT_TRUE(deepest->parent()->isExpanded());
  const QModelIndex focused = frame.list().currentIndex();
  ASSERT_TRUE(focused.isValid());
  EXPECT_EQ(focused.siblingAtColumn(0).data().toString(), "Tiny pic.gif");
  EXPECT_TRUE(prompter_.shown.empty());

  // Nothing else matches: find next goes round the tree and says so.
  runWhenEnabled(frame, ui::CmdFindNext);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_NE(prompter_.shown[0].find("TINY PIC"), std::string::npos);
  EXPECT_EQ(frame.tree().currentItem(), deepest);
}

TEST_F(FilterSearchGui, TheOptionsDialogStoresTheUncheckedTypes) {
  const SignatureLibrary& library = programSignatureLibrary();
  ASSERT_TRUE(library.isBound());
  app_.settings.setCpdarrNotSelFileTypes({});
  std::uint32_t typeId = 0;
  {
    ui::DeepAnalysisOptionsDialog dialog(app_.settings, &library, false, nullptr);
    QTreeWidgetItem* root = dialog.tree()->topLevelItem(0);
    ASSERT_GT(root->childCount(), 0);
    QTreeWidgetItem* folder = root->child(0);
    ASSERT_GT(folder->childCount(), 1);
    QTreeWidgetItem* type = folder->child(0);
    typeId = type->data(0, Qt::UserRole + 1).toUInt();
    type->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(folder->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);
    // The lost-records item is the second top-level item.
    dialog.tree()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    dialog.accept();
  }
  EXPECT_EQ(app_.settings.cpdarrNotSelFileTypes(), std::vector<std::uint32_t>{typeId});
  EXPECT_FALSE(app_.settings.bExtSearchFRecords());
  EXPECT_TRUE(app_.settings.bExtSearchRecBin());
  EXPECT_EQ(app_.settings.analysisOptions().excludedTypes, std::vector<std::uint32_t>{typeId});

  // Opened again, it shows what was stored; a raw volume has no record items.
  ui::DeepAnalysisOptionsDialog again(app_.settings, &library, true, nullptr);
  EXPECT_EQ(again.tree()->topLevelItemCount(), 1);
  EXPECT_EQ(again.tree()->topLevelItem(0)->child(0)->child(0)->checkState(0), Qt::Unchecked);
}

}  // namespace
}  // namespace bravik::test
