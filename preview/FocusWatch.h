#pragma once
// What the preview's watch thread decides at each poll of the file list's focus: a preview is
// asked for once the focus has stayed on one item for two polls after the change (about 400 ms),
// and the preview is closed as long after the focus leaves the file rows. Nothing is asked for
// while the preview is hidden; a refresh asks again for the item shown.
#include <cstdint>
#include <optional>

namespace bravik::preview {

class FocusWatch {
 public:
  // The poll for the focused `item` (0: none) and the preview's visibility. `refresh`: a
  // refresh was asked for; the caller clears it when the answer is to post. An answer means
  // "post a preview request with show = the value".
  std::optional<bool> poll(std::uint64_t item, bool visible, bool refresh);
  // How long to wait before the next poll.
  int sleepMs() const { return seenOnce_ && !posted_ ? 100 : 300; }

 private:
  std::uint64_t last_ = 0;
  bool seenOnce_ = false;
  bool posted_ = true;  // nothing to tell before the focus first changes
};

}  // namespace bravik::preview
