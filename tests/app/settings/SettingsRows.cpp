/*
 * Builds a fixed table of settings, each row naming a setting, its registry subkey under
 * kBravikRoot, the exact .reg text for one non-default value, a closure that sets that value, and
 * a closure that checks it. The row template binds a member setter and getter of either
 * SettingsStore or GuiStateStore, and pick chooses at compile time which of the two stores a
 * closure touches. A checker compares the getter's result with the written value when its flag is
 * true, otherwise with the default. settingsRows builds the table once and keeps it, and
 * settingsFileText joins all rows into one REGEDIT4 text whose sections match the rows.
 */
#include "tests/app/settings/SettingsRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <type_traits>

namespace bravik::test {

namespace {

// Returns the store matching the template argument; the other store is ignored.
template <typename Store>
Store& pick(SettingsStore& s, GuiStateStore& g) {
  if constexpr (std::is_same_v<Store, SettingsStore>)
    return s;
  else
    return g;
}
template <typename Store>
const Store& pick(const SettingsStore& s, const GuiStateStore& g) {
  if constexpr (std::is_same_v<Store, SettingsStore>)
    return s;
  else
    return g;
}

// The closures capture the member pointers and the two values by copy, so a row stays usable after
// makeRows returns.
template <typename Store, typename T>
SettingsRow row(const char* label, const char* key, std::string lines, void (Store::*setter)(T),
                T (Store::*getter)() const, T defaultValue, T value) {
  return SettingsRow{
      label, key, std::move(lines),
      [setter, value](SettingsStore& s, GuiStateStore& g) { (pick<Store>(s, g).*setter)(value); },
      [getter, defaultValue, value](const SettingsStore& s, const GuiStateStore& g, bool set) {
        // The flag picks the expected value: the written value after the setter ran, the default
        // otherwise.
        EXPECT_TRUE((pick<Store>(s, g).*getter)() == (set ? value : defaultValue));
      }};
}

// Formats a dword line as eight lowercase hex digits. For example dword("dwTipFilePos", 1234)
// gives "dwTipFilePos"=dword:000004d2, and 0xFFFFFFFF gives ffffffff.
std::string dword(const char* name, std::uint32_t v) {
  char line[96];
  // The fixed text around the name takes 18 characters plus the terminator, so a name over 77
  // characters would be cut short.
  std::snprintf(line, sizeof(line), "\"%s\"=dword:%08x\n", name, v);
  return line;
}
std::string string(const char* name, const char* v) {
  // The value is inserted as is, with no escaping.
  return std::string("\"") + name + "\"=\"" + v + "\"\n";
}
// Writes the bytes as comma-separated two-digit lowercase hex. hex("Baloons", {5, 0, 0, 0}) gives
// "Baloons"=hex:05,00,00,00, and kind "hex(b)" is used for the qword rows.
std::string hex(const char* name, const std::vector<std::uint8_t>& bytes,
                const char* kind = "hex") {
  std::string line = std::string("\"") + name + "\"=" + kind + ":";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Four characters fit a comma, two digits and the terminator.
    char b[4];
    std::snprintf(b, sizeof(b), i ? ",%02x" : "%02x", bytes[i]);
    line += b;
  }
  return line + "\n";
}

// Only left varies, with right kept 700 past it. Rows 10, 20 and 30 therefore give distinct
// records for the three windows.
WindowPlacementRecord placement(std::int32_t left) {
  WindowPlacementRecord p;
  p.length = WindowPlacementRecord::kSize;
  p.showCmd = 1;
  p.left = left;
  p.top = 30;
  p.right = left + 700;
  p.bottom = 530;
  return p;
}
std::string placementLines(std::int32_t left) {
  // The expected text comes from the record's own toBytes, so it follows the byte layout that
  // WindowPlacementRecord produces.
  const auto bytes = placement(left).toBytes();
  return hex("WPData", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Must agree with columnLines field for field: two columns shown in the order 1, 0.
ListColumnState columns() {
  ListColumnState c;
  c.viewStyle = 3;
  c.columnCount = 2;
  c.columns = {{200, 1, 0}, {90, 1, 1}};
  c.sortColumn = 1;
  c.sortOrder = 0;
  c.columnOrder[0] = 1;
  c.columnOrder[1] = 0;
  return c;
}
std::string columnLines() {
  std::vector<std::uint8_t> order(256, 0);
  // Only the first entry is set. The second entry, at byte 4, stays 0, giving the order 1, 0.
  order[0] = 1;
  return dword("VS", 3) + dword("CS", 2) + dword("SC", 1) + dword("SO", 0) + dword("width0", 200) +
         dword("vis0", 1) + dword("subi0", 0) + dword("width1", 90) + dword("vis1", 1) +
         dword("subi1", 1) + hex("OA", order);
}

using S = SettingsStore;
using G = GuiStateStore;
using U32s = std::vector<std::uint32_t>;

std::vector<SettingsRow> makeRows() {
  // Subkey paths relative to kBravikRoot. The label of a row can differ from the value name in its
  // lines, as with cpdarrNotSelFileTypes and NotSelFileTypes.
  const char* opt = "Settings\\Options";
  const char* misc = "Settings\\Misc";
  const char* prompts = "Settings\\Prompts";
  const char* parts = "Settings\\Partitions";
  const char* filter = "Settings\\AdvFilter";
  // In every row the written value differs from the default, so a check can tell whether the value
  // arrived. Bytes 2a,01,00,00 read little-endian give 0x12a, bytes 01 through 08 give
  // 0x0807060504030201, and dword ffffffff read as int32 gives -1.
  std::vector<SettingsRow> rows = {
      row<S, std::string>(
          "strRecoverOutputFolder", opt, string("strRecoverOutputFolder", "/srv/out"),
          &S::setStrRecoverOutputFolder, &S::strRecoverOutputFolder, "", "/srv/out"),
      row<S, bool>("bRecoverAlternativeStreams", opt, dword("bRecoverAlternativeStreams", 0),
                   &S::setBRecoverAlternativeStreams, &S::bRecoverAlternativeStreams, true, false),
      row<S, bool>("bRecoverEA", opt, dword("bRecoverEA", 0), &S::setBRecoverEA, &S::bRecoverEA,
                   true, false),
      row<S, bool>("bRecoverAllFiles", opt, dword("bRecoverAllFiles", 1), &S::setBRecoverAllFiles,
                   &S::bRecoverAllFiles, false, true),
      row<S, bool>("bRestoreFolderStructure", opt, dword("bRestoreFolderStructure", 1),
                   &S::setBRestoreFolderStructure, &S::bRestoreFolderStructure, false, true),
      row<S, bool>("bUseFileType", opt, dword("bUseFileType", 0), &S::setBUseFileType,
                   &S::bUseFileType, true, false),
      row<S, bool>("bExtSearchFRecords", opt, dword("bExtSearchFRecords", 0),
                   &S::setBExtSearchFRecords, &S::bExtSearchFRecords, true, false),
      row<S, bool>("bExtSearchRecBin", opt, dword("bExtSearchRecBin", 0), &S::setBExtSearchRecBin,
                   &S::bExtSearchRecBin, true, false),
      row<S, U32s>("cpdarrNotSelFileTypes", opt,
                   hex("NotSelFileTypes", {3, 0, 0, 0, 0x10, 0, 0, 0, 0x2a, 1, 0, 0}),
                   &S::setCpdarrNotSelFileTypes, &S::cpdarrNotSelFileTypes, {}, {3, 0x10, 0x12a}),
      row<S, U32s>("cpdarrBaloons", opt, hex("Baloons", {5, 0, 0, 0}), &S::setCpdarrBaloons,
                   &S::cpdarrBaloons, {}, {5}),
      row<S, U32s>("cpdarrBaloonsPopup", opt, hex("BaloonsPopup", {6, 0, 0, 0, 7, 0, 0, 0}),
                   &S::setCpdarrBaloonsPopup, &S::cpdarrBaloonsPopup, {}, {6, 7}),
      row<S, bool>("bShowSplash", misc, dword("bShowSplash", 0), &S::setBShowSplash,
                   &S::bShowSplash, true, false),
      row<S, bool>("bShowTips", misc, dword("bShowTips", 0), &S::setBShowTips, &S::bShowTips, true,
                   false),
      row<S, std::uint32_t>("dwTipFilePos", misc, dword("dwTipFilePos", 1234), &S::setDwTipFilePos,
                            &S::dwTipFilePos, 0, 1234),
      row<S, std::string>("strLastSearchString", misc, string("strLastSearchString", "report"),
                          &S::setStrLastSearchString, &S::strLastSearchString, "", "report"),
      row<S, bool>("bSearchMatchFullName", misc, dword("bSearchMatchFullName", 1),
                   &S::setBSearchMatchFullName, &S::bSearchMatchFullName, false, true),
      row<S, bool>("bSearchMatchCase", misc, dword("bSearchMatchCase", 1), &S::setBSearchMatchCase,
                   &S::bSearchMatchCase, false, true),
      row<S, bool>("bSearchDeletedOnly", misc, dword("bSearchDeletedOnly", 0),
                   &S::setBSearchDeletedOnly, &S::bSearchDeletedOnly, true, false),
      row<S, bool>("bShowRecoveryProbability", misc, dword("bShowRecoveryProbability", 0),
                   &S::setBShowRecoveryProbability, &S::bShowRecoveryProbability, true, false),
      row<S, std::string>("strLastDiscImagePath", misc,
                          string("strLastDiscImagePath", "/img/a.cdsk"),
                          &S::setStrLastDiscImagePath, &S::strLastDiscImagePath, "", "/img/a.cdsk"),
      row<S, std::string>("strLastDiscImageFilter", misc,
                          string("strLastDiscImageFilter", "Compressed images (*.cdsk)"),
                          &S::setStrLastDiscImageFilter, &S::strLastDiscImageFilter, "",
                          "Compressed images (*.cdsk)"),
      row<S, std::string>("strLastStatePath", misc, string("strLastStatePath", "/s/x.qst"),
                          &S::setStrLastStatePath, &S::strLastStatePath, "", "/s/x.qst"),
      row<S, std::string>(
          "strLastSectorsSearchText", misc, string("strLastSectorsSearchText", "NTFS"),
          &S::setStrLastSectorsSearchText, &S::strLastSectorsSearchText, "", "NTFS"),
      row<S, std::string>("strLastSectorsSearchHex", misc,
                          string("strLastSectorsSearchHex", "55 AA"),
                          &S::setStrLastSectorsSearchHex, &S::strLastSectorsSearchHex, "", "55 AA"),
      row<S, bool>("bLastSectorsSearchState", misc, dword("bLastSectorsSearchState", 0),
                   &S::setBLastSectorsSearchState, &S::bLastSectorsSearchState, true, false),
      row<S, bool>("bFullExtAnalyzing", misc, dword("bFullExtAnalyzing", 0),
                   &S::setBFullExtAnalyzing, &S::bFullExtAnalyzing, true, false),
      row<S, bool>("bPreviewUnknownAsText", misc, dword("bPreviewUnknownAsText", 0),
                   &S::setBPreviewUnknownAsText, &S::bPreviewUnknownAsText, true, false),
      row<S, bool>("bShowMountPointPrompt", prompts, dword("bShowMountPointPrompt", 1),
                   &S::setBShowMountPointPrompt, &S::bShowMountPointPrompt, false, true),
      row<S, bool>("bShowAskSaveRecoverySession", prompts, dword("bShowAskSaveRecoverySession", 0),
                   &S::setBShowAskSaveRecoverySession, &S::bShowAskSaveRecoverySession, true,
                   false),
      row<S, std::int32_t>("nLastSelectedDisk", parts, dword("nLastSelectedDisk", 2),
                           &S::setNLastSelectedDisk, &S::nLastSelectedDisk, 0, 2),
      row<S, std::uint32_t>("dwScanFS", parts, dword("dwScanFS", 0x0F), &S::setDwScanFS,
                            &S::dwScanFS, 0xFFFFFFF7, 0x0F),
      row<S, std::string>(
          "strLastPartitionInfoPath", parts, string("strLastPartitionInfoPath", "/p/disk.qxp"),
          &S::setStrLastPartitionInfoPath, &S::strLastPartitionInfoPath, "", "/p/disk.qxp"),
      row<S, bool>("bFilterDeletedOnly", filter, dword("bFilterDeletedOnly", 0),
                   &S::setBFilterDeletedOnly, &S::bFilterDeletedOnly, true, false),
      row<S, bool>("bFilterNotDeletedOnly", filter, dword("bFilterNotDeletedOnly", 1),
                   &S::setBFilterNotDeletedOnly, &S::bFilterNotDeletedOnly, false, true),
      row<S, bool>("bFilterUseDate", filter, dword("bFilterUseDate", 1), &S::setBFilterUseDate,
                   &S::bFilterUseDate, false, true),
      row<S, std::int32_t>("nFilterDateType", filter, dword("nFilterDateType", 2),
                           &S::setNFilterDateType, &S::nFilterDateType, 0, 2),
      row<S, std::int32_t>("nFilterDateRadio", filter, dword("nFilterDateRadio", 1),
                           &S::setNFilterDateRadio, &S::nFilterDateRadio, 0, 1),
      row<S, std::uint32_t>("dwFilterDateDays", filter, dword("dwFilterDateDays", 30),
                            &S::setDwFilterDateDays, &S::dwFilterDateDays, 1, 30),
      row<S, std::uint64_t>(
          "qwFilterDate1", filter,
          hex("qwFilterDate1", {0, 0x80, 0x3e, 0xd5, 0xde, 0xb1, 0x9d, 0x01}, "hex(b)"),
          &S::setQwFilterDate1, &S::qwFilterDate1, 0, 0x019DB1DED53E8000ull),
      row<S, std::uint64_t>("qwFilterDate2", filter,
                            hex("qwFilterDate2", {1, 2, 3, 4, 5, 6, 7, 8}, "hex(b)"),
                            &S::setQwFilterDate2, &S::qwFilterDate2, 0, 0x0807060504030201ull),
      row<S, bool>("bFilterUseSize", filter, dword("bFilterUseSize", 1), &S::setBFilterUseSize,
                   &S::bFilterUseSize, false, true),
      row<S, std::int32_t>("nFilterSizeType", filter, dword("nFilterSizeType", 0xFFFFFFFF),
                           &S::setNFilterSizeType, &S::nFilterSizeType, 0, -1),
      row<S, std::uint32_t>("dwFilterSizeKb", filter, dword("dwFilterSizeKb", 4096),
                            &S::setDwFilterSizeKb, &S::dwFilterSizeKb, 10, 4096),
      row<S, bool>("bFilterHideEmptyFolders", filter, dword("bFilterHideEmptyFolders", 1),
                   &S::setBFilterHideEmptyFolders, &S::bFilterHideEmptyFolders, false, true),
      row<S, bool>("bFilterAdvanced", filter, dword("bFilterAdvanced", 1), &S::setBFilterAdvanced,
                   &S::bFilterAdvanced, false, true),
      row<G, WindowPlacementRecord>("cpdWP", "GUI\\MainWnd", placementLines(10), &G::setCpdWP,
                                    &G::cpdWP, WindowPlacementRecord{}, placement(10)),
      row<G, std::uint32_t>("dwSplitterWidth", "GUI\\MainSplitterWidth",
                            dword("dwSplitterWidth", 333), &G::setDwSplitterWidth,
                            &G::dwSplitterWidth, 0, 333),
      row<G, ListColumnState>("cpdFLC", "GUI\\FLC", columnLines(), &G::setCpdFLC, &G::cpdFLC,
                              ListColumnState{}, columns()),
      row<G, WindowPlacementRecord>("cpdSectorsWP", "GUI\\SectorsWnd", placementLines(20),
                                    &G::setCpdSectorsWP, &G::cpdSectorsWP, WindowPlacementRecord{},
                                    placement(20)),
      row<G, bool>("bPreviewVisible", "GUI", dword("bPreviewVisible", 0), &G::setBPreviewVisible,
                   &G::bPreviewVisible, true, false),
      row<G, bool>("bPreviewOutside", "GUI", dword("bPreviewOutside", 1), &G::setBPreviewOutside,
                   &G::bPreviewOutside, false, true),
      row<G, std::uint32_t>("dwSplitterHeight", "GUI", dword("dwSplitterHeight", 444),
                            &G::setDwSplitterHeight, &G::dwSplitterHeight, 0, 444),
      row<G, WindowPlacementRecord>("cpdPreviewWP", "GUI\\PreviewOutWnd", placementLines(30),
                                    &G::setCpdPreviewWP, &G::cpdPreviewWP, WindowPlacementRecord{},
                                    placement(30)),
  };
  // The name masks are only ever added to, newest first.
  rows.push_back(SettingsRow{
      "cpdslNameMasks", filter, string("NameMasks0", "*.jpg") + string("NameMasks1", "*.doc"),
      [](SettingsStore& s, GuiStateStore&) {
        // "*.jpg" is added last, so it is newest and lands at NameMasks0, matching the row's
        // lines.
        s.addToCpdslNameMasks("*.doc", true);
        s.addToCpdslNameMasks("*.jpg", true);
      },
      [](const SettingsStore& s, const GuiStateStore&, bool set) {
        // Without the setter the list stays empty.
        const std::vector<std::string> expected =
            set ? std::vector<std::string>{"*.jpg", "*.doc"} : std::vector<std::string>{};
        EXPECT_EQ(s.cpdslNameMasks(), expected);
      }});
  return rows;
}

}  // namespace

const std::vector<SettingsRow>& settingsRows() {
  // Built once, on the first call, as a function-local static that C++ initialises only once, so
  // every caller shares the same rows.
  static const std::vector<SettingsRow> rows = makeRows();
  return rows;
}

std::string settingsFileText() {
  // Each row gets its own [root\\key] header followed by its lines and a blank line. Rows sharing
  // a key, such as the eleven Settings\\Options rows, therefore each repeat that header.
  std::string text = "REGEDIT4\n\n";
  for (const SettingsRow& r : settingsRows())
    text += "[" + std::string(kBravikRoot) + "\\" + r.key + "]\n" + r.lines + "\n";
  return text;
}

}  // namespace bravik::test
