#pragma once
// What the settings stores share: a table of entries that maps each field to its section and
// value name in the registry, the walks that load and save every entry, the saving of one entry,
// and the lock that guards the fields.
//
// Lock order: a store's own lock before the RegistryKey's. loadAll, saveAll and saveOne take
// both in that order; getters and setters take the store's lock only (setters that save at once
// go on to saveOne while holding it).
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/ResultCode.h"
#include "app/settings/RegistryObject.h"

namespace bravik {

class RegistryKey;

class SettingsStoreBase {
 public:
  SettingsStoreBase(const SettingsStoreBase&) = delete;
  SettingsStoreBase& operator=(const SettingsStoreBase&) = delete;
  virtual ~SettingsStoreBase() = default;

  // The level-one key below the parent's root ("\Settings", "\GUI"); enables loading.
  void setKeyName(std::string name);
  // The shared registry access object (not owned).
  void setParent(RegistryKey* parent);

  // Read or write every entry in table order. Without a key name nothing happens (0). A failure
  // to open the level-one key ends the walk with its error; a failing entry is remembered and the
  // walk goes on. Returns the last failure, 0 when none. A field whose value is missing or of
  // the wrong type keeps what it held.
  ResultCode loadAll();
  ResultCode saveAll();
  // Writes the entry of the field at `field` only; an address that is no entry's does nothing.
  ResultCode saveOne(const void* field);

 protected:
  // The field of an entry; its alternative is the entry's value type and says how it is stored:
  // int (REG_DWORD), 32-bit unsigned (REG_DWORD), string (REG_SZ), bool (REG_DWORD 0 or 1),
  // object (reads and writes itself; the value name is not used), 64-bit unsigned (REG_QWORD).
  using FieldRef = std::variant<std::int32_t*, std::uint32_t*, std::string*, bool*, RegistryObject*,
                                std::uint64_t*>;
  struct Entry {
    const void* address;
    FieldRef field;
    const char* section;    // "" for the level-one key itself
    const char* valueName;  // unused for objects
  };

  SettingsStoreBase() = default;

  // Entries are added in the order of the fields in the derived class.
  void addEntry(const char* section, const char* valueName, std::int32_t& field);
  void addEntry(const char* section, const char* valueName, std::uint32_t& field);
  void addEntry(const char* section, const char* valueName, std::string& field);
  void addEntry(const char* section, const char* valueName, bool& field);
  void addEntry(const char* section, const char* valueName, std::uint64_t& field);
  template <typename Object>
  void addObject(const char* section, Object& field) {
    entries_.push_back(Entry{&field, static_cast<RegistryObject*>(&field), section, ""});
  }

  template <typename T>
  T get(const T& field) const {
    std::lock_guard guard(mutex_);
    return field;
  }
  template <typename T>
  void set(T& field, T value) {
    std::lock_guard guard(mutex_);
    field = std::move(value);
  }
  // Sets and writes the value at once; a failed write is not reported (the value holds in
  // memory and saveAll tries again at exit).
  template <typename T>
  void setAndSave(T& field, T value) {
    std::lock_guard guard(mutex_);
    field = std::move(value);
    saveOne(&field);
  }

  mutable std::recursive_mutex mutex_;

 private:
  enum class Direction { Load, Save };
  ResultCode transfer(Direction direction, const Entry* only);

  std::string keyName_;
  RegistryKey* parent_ = nullptr;
  bool loadEnabled_ = false;
  std::vector<Entry> entries_;
};

}  // namespace bravik
