#pragma once
// The main window's commands as the user reaches them: one action per command (its text from
// the resource library under the command's number; commands whose work does not exist yet are
// disabled for good), the menu bar, and the toolbar with text under its icons.
#include <QString>

#include <cstdint>
#include <functional>
#include <map>

class QAction;
class QMainWindow;

namespace bravik::ui {

using CommandActions = std::map<std::uint32_t, QAction*>;

// The actions of every command, owned by `window`; triggering one calls `run` with its number.
CommandActions createCommandActions(QMainWindow& window,
                                    const std::function<void(std::uint32_t)>& run);
void createMenus(QMainWindow& window, const CommandActions& actions);
void createToolBar(QMainWindow& window, const CommandActions& actions);

}  // namespace bravik::ui
