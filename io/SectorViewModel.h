#pragma once
// What a sector viewer shows and where its caret is, without any display: the source, its line
// layout, the caret, the selection, the active pane, the read cache, the keys and the mouse. The
// widget that paints it asks this model and scrolls as each call's answer says.
//
// The selection is the inclusive range between its anchor and the byte that last set its other
// end: length = end - anchor + 1 when end >= anchor, else end - anchor - 1 (negative).
#include <cstdint>
#include <optional>
#include <string>

#include "base/RefCounted.h"
#include "io/SectorReadCache.h"
#include "io/SectorViewGeometry.h"
#include "io/SectorViewLayout.h"
#include "io/SectorViewSource.h"

namespace bravik {

enum class SectorKey : std::uint8_t { Tab, Shift, Escape, PageUp, PageDown, End, Home, Left, Right, Up, Down };

// What the view does after a key, a click or a drag.
struct SectorMove {
  bool caretMoved = false;     // the caret changed: repaint and notify the window
  bool toFirstLine = false;    // scroll to line 0 (the caret went before the first byte)
  bool bringIntoView = false;  // bring the caret into view, not centred
};

class SectorViewModel {
 public:
  static constexpr std::uint64_t kNoAnchor = UINT64_MAX;

  // Resets caret, selection, pane and cache; `source` may be null (nothing shown).
  void SetSource(Ref<SectorViewSource> source);
  SectorViewSource* source() const { return source_.get(); }
  const SectorViewLayout& layout() const { return layout_; }
  std::uint64_t TotalSize() const { return layout_.totalSize(); }

  std::uint64_t Caret() const { return caret_; }
  SectorPane pane() const { return pane_; }
  bool shiftHeld() const { return shiftHeld_; }
  std::uint64_t anchor() const { return anchor_; }
  std::int64_t selectionLength() const { return length_; }
  bool hasSelection() const { return anchor_ != kNoAnchor && length_ != 0; }
  bool isSelected(std::uint64_t offset) const;
  // First byte and byte count of the selection; count 0 without one.
  std::uint64_t selectionStart() const;
  std::uint64_t selectionCount() const;

  // Selects `from` to `to` (each clamped to the source; negative values become 0) with the caret
  // on `to`.
  void Select(std::int64_t from, std::int64_t to);
  void clearSelection() { anchor_ = kNoAnchor, length_ = 0; }
  // Sets the selection's other end (with no selection: anchors it there).
  void setSelectionEnd(std::uint64_t end);

  SectorMove keyDown(SectorKey key);
  // Shift released, or the focus lost.
  void releaseShift() { shiftHeld_ = false; }
  // A left-button press on `hit` (`shift`: the Shift key flag); true when it took the mouse.
  bool press(const SectorHit& hit, bool shift, SectorMove& move);
  // The captured mouse moved over `hit`.
  SectorMove drag(const SectorHit& hit);

  // The byte at `offset` through the read cache, nothing when unreadable or without a source.
  std::optional<std::uint8_t> byteAt(std::uint64_t offset);

  // The clipboard text of the selection: from the character pane the bytes up to the first
  // unreadable one, from the hexadecimal pane a dump with a heading. Empty without a selection.
  // At most `limit` bytes of the selection are copied.
  std::string copyText(std::uint64_t limit);

 private:
  SectorMove moveTo(std::int64_t target);

  Ref<SectorViewSource> source_;
  SectorViewLayout layout_;
  SectorReadCache cache_;
  std::uint64_t caret_ = 0;
  std::uint64_t anchor_ = kNoAnchor;
  std::int64_t length_ = 0;
  SectorPane pane_ = SectorPane::Hex;
  bool shiftHeld_ = false;
};

}  // namespace bravik
