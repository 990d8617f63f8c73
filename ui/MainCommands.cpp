/*
 * Makes one QAction per command from the menu table, then puts those same actions into the menu
 * bar and the toolbar. A command triggered from either place reaches the single run callback with
 * its number. createCommandActions must run first, because the menu and toolbar builders look
 * actions up with at(), which throws for a command that has no action. Texts come from the
 * resource library: menu titles by their index in kMenuTitles, and toolbar buttons set their own
 * icon and shorter icon text on the shared action.
 */
#include "ui/MainCommands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

#include <vector>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/CommandIds.h"
#include "ui/ThemeIcons.h"

namespace bravik::ui {

namespace {

// Indexed by MenuLayout::title, in the order the menus appear in kMenus.
constexpr std::uint32_t kMenuTitles[] = {TextId::MenuFile, TextId::MenuActions, TextId::MenuView, TextId::MenuHelp};

// Toolbar buttons: command, text, themed icon, an alternative name where Adwaita lacks the
// first, the style's fallback; 0 is a separator.
struct ToolButton {
  std::uint32_t command;
  std::uint32_t text;
  const char* icon;
  const char* alternative;
  QStyle::StandardPixmap fallback;
};
// Every command here must also be in kMenus, since actions are made from the menu table alone and
// createToolBar looks them up with at().
const ToolButton kToolButtons[] = {
    {CmdSelectDrive, TextId::SelectDrive, "drive-harddisk", nullptr, QStyle::SP_DriveHDIcon},
    {CmdAnalyse, TextId::Analyse, "system-search", nullptr, QStyle::SP_FileDialogContentsView},
    {CmdDeepAnalysis, TextId::DeepAnalysis, "edit-find", nullptr, QStyle::SP_FileDialogDetailedView},
    {0, 0, nullptr, nullptr, QStyle::SP_CustomBase},
    {CmdStop, TextId::Stop, "process-stop", nullptr, QStyle::SP_BrowserStop},
    {0, 0, nullptr, nullptr, QStyle::SP_CustomBase},
    {CmdRecover, TextId::Recover, "document-save", nullptr, QStyle::SP_DialogSaveButton},
    {0, 0, nullptr, nullptr, QStyle::SP_CustomBase},
    {CmdAdvancedFilter, TextId::Filter, "view-filter", "view-sort-ascending", QStyle::SP_FileDialogListView},
    {CmdSearchByName, TextId::Search, "edit-find-replace", nullptr, QStyle::SP_FileDialogStart},
    {CmdShowPreview, TextId::Preview, "document-print-preview", nullptr, QStyle::SP_FileDialogInfoView},
    {0, 0, nullptr, nullptr, QStyle::SP_CustomBase},
    {CmdHelpContents, TextId::Help, "help-contents", nullptr, QStyle::SP_DialogHelpButton},
};

// Menus: title index and the commands in order; 0 is a separator.
struct MenuLayout {
  int title;
  std::vector<std::uint32_t> commands;
};
const MenuLayout kMenus[] = {
    {0, {CmdSelectDrive, CmdOpenDiskImage, CmdCreateDiskImage, 0, CmdSaveSession, CmdLoadSession, 0,
         CmdSavePartitions, CmdLoadPartitions, 0, CmdExit}},
    {1, {CmdAnalyse, CmdDeepAnalysis, CmdStop, 0, CmdRecover, CmdGoToLostFiles, 0,
         CmdSearchPartitions}},
    {2, {CmdAdvancedFilter, CmdSearchByName, CmdFindNext, 0, CmdShowPreview, CmdPreviewInside, 0,
         CmdFocusTree, CmdFocusList, 0, CmdOptions}},
    {3, {CmdHelpContents, CmdTips, 0, CmdWebPage, CmdSupportMail, 0, CmdAbout}},
};

// Commands whose work this program does not have yet: shown, never enabled.
const std::uint32_t kAbsentCommands[] = {CmdAdvancedFilter,  CmdSearchByName, CmdFindNext,
                                         CmdCreateDiskImage, CmdSaveSession,  CmdLoadSession,
                                         CmdShowPreview,     CmdPreviewInside};

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

}  // namespace

CommandActions createCommandActions(QMainWindow& window,
                                    const std::function<void(std::uint32_t)>& run) {
  CommandActions actions;
  // Only menu entries create actions; separators (0) get none.
  for (const MenuLayout& menu : kMenus) {
    for (std::uint32_t command : menu.commands) {
      if (command == 0) continue;
      auto* act = new QAction(text(command), &window);
      act->setObjectName(QString::number(command));
      // run is captured by copy, so the callback outlives the caller's function object. With the
      // window as context, the connection goes away when the window is destroyed.
      QObject::connect(act, &QAction::triggered, &window, [run, command] { run(command); });
      actions[command] = act;
    }
  }
  // These lookups use operator[], which would create a null entry for a command missing from
  // kMenus. Each command set up here and in kAbsentCommands is in the menus.
  actions[CmdAnalyse]->setShortcut(QKeySequence(Qt::Key_F5));
  actions[CmdExit]->setShortcut(QKeySequence::Quit);
  actions[CmdHelpContents]->setShortcut(QKeySequence::HelpContents);
  actions[CmdShowPreview]->setCheckable(true);
  actions[CmdPreviewInside]->setCheckable(true);
  // The toolbar shares these actions, so disabled commands are disabled there too.
  for (std::uint32_t command : kAbsentCommands) actions[command]->setEnabled(false);
  return actions;
}

void createMenus(QMainWindow& window, const CommandActions& actions) {
  for (const MenuLayout& layout : kMenus) {
    // layout.title picks the title's text id from kMenuTitles.
    QMenu* menu = window.menuBar()->addMenu(text(kMenuTitles[layout.title]));
    for (std::uint32_t command : layout.commands) {
      if (command == 0)
        menu->addSeparator();
      else
        menu->addAction(actions.at(command));
    }
  }
}

void createToolBar(QMainWindow& window, const CommandActions& actions) {
  QToolBar* bar = window.addToolBar(QString());
  bar->setObjectName("0xE800");
  bar->setMovable(false);
  // Icons are 32 pixels with text below, so each button shows the icon text set from the button
  // table.
  bar->setIconSize(QSize(32, 32));
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  for (const ToolButton& button : kToolButtons) {
    if (button.command == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* act = actions.at(button.command);
    // The icon and icon text are set on the shared action, so the menu entry shows the same icon
    // while the toolbar shows the shorter text under it.
    act->setIcon(themeIcon({button.icon, button.alternative}, button.fallback));
    act->setIconText(text(button.text));
    bar->addAction(act);
  }
}

}  // namespace bravik::ui
