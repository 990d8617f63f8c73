#pragma once
// The main window's commands by number; the resource library holds each command's menu text
// under the same number.
#include <cstdint>

namespace bravik::ui {

enum Command : std::uint32_t {
  CmdAnalyse = 32771,
  CmdStop = 32772,
  CmdRecover = 32778,
  CmdTips = 32784,
  CmdWebPage = 32786,
  CmdSearchByName = 32787,
  CmdFindNext = 32788,
  CmdOpenDiskImage = 32793,
  CmdCreateDiskImage = 32794,
  CmdSearchPartitions = 32796,
  CmdSupportMail = 32799,
  CmdOptions = 32802,
  CmdDeepAnalysis = 32810,
  CmdAdvancedFilter = 32815,
  CmdGoToLostFiles = 32817,
  CmdSaveSession = 32818,
  CmdLoadSession = 32819,
  CmdFocusTree = 32821,
  CmdFocusList = 32822,
  CmdSelectDrive = 32824,
  CmdSavePartitions = 32827,
  CmdLoadPartitions = 32828,
  CmdShowPreview = 32829,
  CmdPreviewInside = 32830,
  CmdAbout = 57664,
  CmdExit = 57665,
  CmdHelpContents = 57667,
};

}  // namespace bravik::ui
