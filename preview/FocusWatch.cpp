/*
 * Debounces focus changes: a new item is seen, confirmed on the next poll, then posted once on the
 * poll after, as show for a file and hide for none.
 */
#include "preview/FocusWatch.h"

namespace bravik::preview {

std::optional<bool> FocusWatch::poll(std::uint64_t item, bool visible, bool refresh) {
  if (refresh && visible) return true;
  if (item != last_) {
    last_ = item;
    seenOnce_ = false;
    posted_ = false;
    return std::nullopt;
  }
  if (posted_) return std::nullopt;
  if (!seenOnce_) {
    seenOnce_ = true;
    return std::nullopt;
  }
  if (item != 0 && !visible) return std::nullopt;
  posted_ = true;
  return item != 0;
}

}  // namespace bravik::preview
