/*
 * Registers each saved window-layout object and value with the store, pairing a first name (empty
 * for three entries) with a value name and member.
 */
#include "app/settings/GuiStateStore.h"

namespace bravik {

GuiStateStore::GuiStateStore() {
  addObject("MainWnd", cpdWP_);
  addEntry("MainSplitterWidth", "dwSplitterWidth", dwSplitterWidth_);
  addObject("FLC", cpdFLC_);
  addObject("SectorsWnd", cpdSectorsWP_);
  addEntry("", "bPreviewVisible", bPreviewVisible_);
  addEntry("", "bPreviewOutside", bPreviewOutside_);
  addEntry("", "dwSplitterHeight", dwSplitterHeight_);
  addObject("PreviewOutWnd", cpdPreviewWP_);
}

}  // namespace bravik
