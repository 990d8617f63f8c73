#pragma once
// The window state, level-one key "\GUI": window placements, splitter sizes, the file list's
// columns and where the preview is shown. Fields without a section are values of the "\GUI"
// key itself; each window placement is the value "WPData" of its section key. Only the two
// preview switches are written when set; everything else is written by saveAll at program end.
#include <cstdint>
#include <utility>

#include "app/settings/ListColumnState.h"
#include "app/settings/SettingsStoreBase.h"
#include "app/settings/WindowPlacementRecord.h"

namespace bravik {

class GuiStateStore : public SettingsStoreBase {
 public:
  GuiStateStore();

  // Main window placement.
  WindowPlacementRecord cpdWP() const { return get(cpdWP_); }
  void setCpdWP(WindowPlacementRecord value) { set(cpdWP_, std::move(value)); }
  // Width of the left pane; 0 until the main window first sets it.
  std::uint32_t dwSplitterWidth() const { return get(dwSplitterWidth_); }
  void setDwSplitterWidth(std::uint32_t value) { set(dwSplitterWidth_, value); }
  // Columns of the file list.
  ListColumnState cpdFLC() const { return get(cpdFLC_); }
  void setCpdFLC(ListColumnState value) { set(cpdFLC_, std::move(value)); }
  // Sector viewer window placement.
  WindowPlacementRecord cpdSectorsWP() const { return get(cpdSectorsWP_); }
  void setCpdSectorsWP(WindowPlacementRecord value) { set(cpdSectorsWP_, std::move(value)); }
  // Whether the preview is shown, and whether in a window of its own instead of the pane.
  bool bPreviewVisible() const { return get(bPreviewVisible_); }
  void setBPreviewVisible(bool value) { setAndSave(bPreviewVisible_, value); }
  bool bPreviewOutside() const { return get(bPreviewOutside_); }
  void setBPreviewOutside(bool value) { setAndSave(bPreviewOutside_, value); }
  // Height of the file list above the preview pane; 0 until the main window first sets it.
  std::uint32_t dwSplitterHeight() const { return get(dwSplitterHeight_); }
  void setDwSplitterHeight(std::uint32_t value) { set(dwSplitterHeight_, value); }
  // Placement of the separate preview window.
  WindowPlacementRecord cpdPreviewWP() const { return get(cpdPreviewWP_); }
  void setCpdPreviewWP(WindowPlacementRecord value) { set(cpdPreviewWP_, std::move(value)); }

 private:
  // In table order: loadAll and saveAll walk the entries in this order.
  WindowPlacementRecord cpdWP_;
  std::uint32_t dwSplitterWidth_{0u};
  ListColumnState cpdFLC_;
  WindowPlacementRecord cpdSectorsWP_;
  bool bPreviewVisible_{true};
  bool bPreviewOutside_{false};
  std::uint32_t dwSplitterHeight_{0u};
  WindowPlacementRecord cpdPreviewWP_;
};

}  // namespace bravik
