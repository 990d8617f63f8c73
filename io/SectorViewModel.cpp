/*
 * Keeps the sector viewer's state: the source, its layout, the read cache, the caret, the active
 * pane and a selection stored as an anchor and a signed length. Keys, presses and drags each move
 * the caret and either extend or clear the selection. They return a SectorMove that tells the
 * window how to scroll. byteAt reads through the cache, and copyText formats the selection with
 * the clipboard helpers. The input and read methods do nothing until SetSource gives a source.
 */
#include "io/SectorViewModel.h"

#include <algorithm>
#include <limits>

#include "io/SectorViewCopy.h"

namespace bravik {

namespace {

constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int64_t>::max();

std::int64_t asSigned(std::uint64_t value) {
  // Offsets above INT64_MAX are clamped to it before the signed selection arithmetic.
  return value > static_cast<std::uint64_t>(kMaxOffset) ? kMaxOffset : static_cast<std::int64_t>(value);
}

}  // namespace

void SectorViewModel::SetSource(Ref<SectorViewSource> source) {
  source_ = std::move(source);
  // A new source resets everything derived from the old one: layout, cached window, selection,
  // caret, pane and the Shift state.
  layout_ = source_ ? SectorViewLayout(source_->TotalSize(), source_->SectorSize()) : SectorViewLayout();
  cache_.clear();
  clearSelection();
  caret_ = 0;
  pane_ = SectorPane::Hex;
  shiftHeld_ = false;
}

bool SectorViewModel::isSelected(std::uint64_t offset) const {
  if (anchor_ == kNoAnchor) return false;
  const auto o = asSigned(offset), a = asSigned(anchor_);
  // A positive length covers anchor to anchor + length - 1, and a negative one covers anchor +
  // length + 1 to anchor. Both include the anchor: anchor 10 with length -3 selects 8, 9 and 10.
  if (length_ > 0) return a <= o && o < a + length_;
  return a + length_ < o && o <= a;
}

std::uint64_t SectorViewModel::selectionStart() const {
  if (!hasSelection()) return 0;
  // With a negative length the range starts after anchor + length: anchor 10 with length -3 starts
  // at 8.
  return length_ > 0 ? anchor_ : static_cast<std::uint64_t>(asSigned(anchor_) + length_ + 1);
}

std::uint64_t SectorViewModel::selectionCount() const {
  if (!hasSelection()) return 0;
  return static_cast<std::uint64_t>(length_ > 0 ? length_ : -length_);
}

void SectorViewModel::setSelectionEnd(std::uint64_t end) {
  if (anchor_ == kNoAnchor) anchor_ = end;
  const auto e = asSigned(end), a = asSigned(anchor_);
  // The length counts the anchor itself, so it is never 0: from anchor 10, end 12 gives 3, end 8
  // gives -3, and end 10 gives 1.
  length_ = e >= a ? e - a + 1 : e - a - 1;
}

void SectorViewModel::Select(std::int64_t from, std::int64_t to) {
  if (!source_) return;
  const std::int64_t last = asSigned(TotalSize()) - 1;
  // Both ends are clamped into the source's bytes. With an empty source, last is -1 and both ends
  // become 0.
  const auto clamp = [last](std::int64_t v) { return std::max<std::int64_t>(0, std::min(v, last)); };
  from = clamp(from);
  to = clamp(to);
  clearSelection();
  // The first call sets the anchor, because clearSelection removed it, and the second sets the
  // length.
  setSelectionEnd(static_cast<std::uint64_t>(from));
  setSelectionEnd(static_cast<std::uint64_t>(to));
  caret_ = static_cast<std::uint64_t>(to);
}

SectorMove SectorViewModel::keyDown(SectorKey key) {
  if (!source_) return {};
  const std::int64_t unit = layout_.unit();
  // k is the length of a sector's short last row, and 0 when the unit is a multiple of 16.
  const std::int64_t k = unit % 16;
  std::int64_t p = asSigned(caret_);
  switch (key) {
    case SectorKey::Tab:
      pane_ = pane_ == SectorPane::Hex ? SectorPane::Text : SectorPane::Hex;
      // Tab only switches the pane and leaves the caret and the selection as they are.
      return {false, false, true};
    case SectorKey::Shift:
      shiftHeld_ = true;
      // Sets the anchor at the caret when none exists, so that the moves that follow extend the
      // selection from it.
      setSelectionEnd(caret_);
      break;
    case SectorKey::Escape:
      shiftHeld_ = false;
      clearSelection();
      break;
    case SectorKey::PageUp: p -= unit; break;
    case SectorKey::PageDown: p += unit; break;
    case SectorKey::End: p = asSigned(TotalSize()); break;
    // Home aims at -1 so that moveTo clamps to 0 and asks for the first line, which shows the
    // first sector's header.
    case SectorKey::Home: p = -1; break;
    case SectorKey::Left: p -= 1; break;
    case SectorKey::Right: p += 1; break;
    case SectorKey::Up: {
      const std::int64_t c = p % unit;
      // In a sector's first row, Up lands in the same column of the previous sector's last rows.
      // With unit 520 (k 8), caret 520 moves back 8 to 512 on the short row, and caret 528 moves
      // back 24 to 504.
      p -= c < 16 ? k + (c >= k ? 16 : 0) : 16;
      break;
    }
    case SectorKey::Down: {
      const std::int64_t u = unit - p % unit;
      // Down mirrors Up at a sector's end, where u is the number of bytes left in the sector. With
      // unit 520, caret 514 on the short row (u 6) moves 8 to 522. Caret 505 (u 15) skips the
      // short row, which has no column 9, and moves 24 to 529.
      p += u <= 16 ? k + (k < u ? 16 : 0) : 16;
      break;
    }
  }
  return moveTo(p);
}

SectorMove SectorViewModel::moveTo(std::int64_t p) {
  SectorMove move;
  const std::int64_t total = asSigned(TotalSize());
  // A position past the end clamps to the last byte. With an empty source this gives -1, which the
  // next step turns into 0.
  if (p >= total) p = total - 1;
  // A position before the start asks for the first line rather than only bringing the caret into
  // view.
  if (p < 0) {
    p = 0;
    move.toFirstLine = true;
  } else {
    move.bringIntoView = true;
  }
  // When the caret does not move, only the scroll request is returned and the selection stays.
  if (static_cast<std::uint64_t>(p) == caret_) return move;
  if (shiftHeld_)
    setSelectionEnd(static_cast<std::uint64_t>(p));
  else
    clearSelection();
  caret_ = static_cast<std::uint64_t>(p);
  move.caretMoved = true;
  return move;
}

bool SectorViewModel::press(const SectorHit& hit, bool shift, SectorMove& move) {
  move = {};
  // Only a hit on an existing byte moves the caret. Misses are handled by drag, which clamps the
  // byte they name.
  if (!source_ || !hit.onByte || hit.byte < 0 || static_cast<std::uint64_t>(hit.byte) >= TotalSize()) return false;
  if (shift)
    setSelectionEnd(static_cast<std::uint64_t>(hit.byte));
  else
    clearSelection();
  pane_ = hit.pane;
  move.caretMoved = caret_ != static_cast<std::uint64_t>(hit.byte);
  move.bringIntoView = true;
  caret_ = static_cast<std::uint64_t>(hit.byte);
  return true;
}

SectorMove SectorViewModel::drag(const SectorHit& hit) {
  SectorMove move;
  if (!source_ || TotalSize() == 0) return move;
  // A miss names the byte before the point (-1 before the first byte), and is clamped into the
  // source.
  std::int64_t byte = hit.byte < 0 ? 0 : hit.byte;
  byte = std::min(byte, asSigned(TotalSize()) - 1);
  if (static_cast<std::uint64_t>(byte) == caret_) return move;
  // A drag with no anchor starts the selection at the caret before extending it to the byte under
  // the pointer.
  if (anchor_ == kNoAnchor) setSelectionEnd(caret_);
  setSelectionEnd(static_cast<std::uint64_t>(byte));
  caret_ = static_cast<std::uint64_t>(byte);
  move.caretMoved = true;
  move.bringIntoView = true;
  return move;
}

std::optional<std::uint8_t> SectorViewModel::byteAt(std::uint64_t offset) {
  if (!source_ || offset >= TotalSize()) return std::nullopt;
  return cache_.byteAt(*source_, offset);
}

std::string SectorViewModel::copyText(std::uint64_t limit) {
  if (!source_ || !hasSelection()) return {};
  const std::uint64_t start = selectionStart();
  // limit caps how many bytes of a large selection are copied.
  const std::uint64_t count = std::min(selectionCount(), limit);
  const auto read = [this](std::uint64_t offset) { return byteAt(offset); };
  // The active pane picks the form: raw characters from the text pane, a hex dump from the hex
  // pane.
  return pane_ == SectorPane::Text ? copyAsCharacters(start, count, read) : copyAsHexDump(start, count, read);
}

}  // namespace bravik
