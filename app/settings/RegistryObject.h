#pragma once
// A setting that is more than one value: it reads and writes itself in the current section key
// of a RegistryKey under names of its own.
#include "base/ResultCode.h"

namespace bravik {

class RegistryKey;

class RegistryObject {
 public:
  virtual ~RegistryObject() = default;
  virtual ResultCode load(RegistryKey& key) = 0;
  virtual ResultCode save(RegistryKey& key) const = 0;

 protected:
  RegistryObject() = default;
  RegistryObject(const RegistryObject&) = default;
  RegistryObject& operator=(const RegistryObject&) = default;
};

}  // namespace bravik
