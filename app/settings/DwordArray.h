#pragma once
// A list of 32-bit values stored as one REG_BINARY value: 4 bytes per value, little-endian, in
// order. An empty list is stored by deleting the value.
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/RegistryObject.h"

namespace bravik {

class DwordArray : public RegistryObject {
 public:
  explicit DwordArray(std::string valueName) : name_(std::move(valueName)) {}

  const std::string& valueName() const { return name_; }
  const std::vector<std::uint32_t>& values() const { return values_; }
  void setValues(std::vector<std::uint32_t> values) { values_ = std::move(values); }

  // Empties the list, then appends each complete group of 4 bytes of the stored value.
  ResultCode load(RegistryKey& key) override;
  // Deleting a value that is already absent counts as success.
  ResultCode save(RegistryKey& key) const override;

 private:
  std::string name_;
  std::vector<std::uint32_t> values_;
};

}  // namespace bravik
