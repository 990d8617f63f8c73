/*
 * Keeps the strings newest first, trimmed to maximum_, and maps list index i to the value name
 * made of baseName_ followed by i in decimal.
 */
#include "app/settings/StringMruList.h"

#include <algorithm>

#include "app/settings/RegistryKey.h"
#include "platform/RegistryTree.h"

namespace bravik {

// For example, base "File" and index 3 give "File3".
std::string StringMruList::valueName(std::size_t index) const {
  return baseName_ + std::to_string(index);
}

void StringMruList::add(const std::string& text, bool removeDuplicates) {
  if (removeDuplicates) {
    const std::string folded = platform::foldCase(text);
    // The new text is folded once, and each stored string is compared in folded form.
    std::erase_if(strings_, [&](const std::string& s) { return platform::foldCase(s) == folded; });
  }
  strings_.insert(strings_.begin(), text);
  // After the insert there can be maximum_ + 1 strings, and the resize drops the oldest, the one
  // at the end.
  if (strings_.size() > maximum_) strings_.resize(maximum_);
}

ResultCode StringMruList::load(RegistryKey& key) {
  strings_.clear();
  for (std::size_t i = 0; i < maximum_; ++i) {
    std::string text;
    // Reading stops at the first gap, so values after a missing one are not read. The list may end
    // up shorter or empty, but the result is still Ok.
    if (failed(key.readString(valueName(i), text))) break;
    strings_.push_back(std::move(text));
  }
  return rc::Ok;
}

ResultCode StringMruList::save(RegistryKey& key) const {
  // Every slot is deleted first so that values from a longer earlier list do not come back on the
  // next load. The results of these deletions are not checked.
  for (std::size_t i = 0; i < maximum_; ++i) key.deleteValue(valueName(i));
  const std::size_t count = std::min(strings_.size(), maximum_);
  for (std::size_t i = 0; i < count; ++i) {
    const ResultCode result = key.writeString(valueName(i), strings_[i]);
    if (failed(result)) return result;
  }
  return rc::Ok;
}

}  // namespace bravik
