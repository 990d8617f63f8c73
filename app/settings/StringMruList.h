#pragma once
// A most-recently-used list of strings, stored as the REG_SZ values <base>0, <base>1, ... in
// order. At most `maximum` strings are kept, read and written.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/RegistryObject.h"

namespace bravik {

class StringMruList : public RegistryObject {
 public:
  StringMruList(std::string baseName, std::size_t maximum)
      : baseName_(std::move(baseName)), maximum_(maximum) {}

  const std::string& baseName() const { return baseName_; }
  std::size_t maximum() const { return maximum_; }
  const std::vector<std::string>& strings() const { return strings_; }

  // Puts `text` at the front. With `removeDuplicates`, every entry equal to it ignoring ASCII
  // case is removed first. Entries beyond the maximum are dropped from the end.
  void add(const std::string& text, bool removeDuplicates);

  // Empties the list and reads <base>0, <base>1, ... until one is missing or not a string.
  ResultCode load(RegistryKey& key) override;
  // Deletes <base>0 to <base>(maximum-1), then writes the strings in order until a write fails.
  ResultCode save(RegistryKey& key) const override;

 private:
  std::string valueName(std::size_t index) const;

  std::string baseName_;
  std::size_t maximum_;
  std::vector<std::string> strings_;
};

}  // namespace bravik
