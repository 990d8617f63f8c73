/*
 * Each store keeps a table of entries, one per registered field, built by the addEntry overloads
 * and walked by transfer, which loadAll, saveAll and saveOne all funnel into. transfer opens the
 * level-one key under the parent RegistryKey, then for each chosen entry opens that entry's
 * section and dispatches on the variant alternative to the matching typed read or write, or to the
 * object's own load or save. The store's recursive mutex and then the key's lock are held across
 * the whole walk, so fields cannot change halfway through and other users of the key wait.
 */
#include "app/settings/SettingsStoreBase.h"

#include <algorithm>

#include "app/settings/RegistryKey.h"

namespace bravik {

namespace {

// Merges several lambdas into one callable, so std::visit calls the lambda whose pointer parameter
// matches the variant's current alternative.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Deduction guide that lets the Overloaded{...} braces in transfer take their base types from the
// lambdas given.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

// Giving a name is what turns the store on: until this runs, transfer returns Ok without touching
// the registry.
void SettingsStoreBase::setKeyName(std::string name) {
  std::lock_guard guard(mutex_);
  keyName_ = std::move(name);
  loadEnabled_ = true;
}

void SettingsStoreBase::setParent(RegistryKey* parent) {
  std::lock_guard guard(mutex_);
  parent_ = parent;
}

void SettingsStoreBase::addEntry(const char* section, const char* valueName, std::int32_t& field) {
  // Both members get the same pointer: `address` is the untyped form that saveOne matches on, and
  // `field` keeps the type for dispatch.
  entries_.push_back(Entry{&field, &field, section, valueName});
}
void SettingsStoreBase::addEntry(const char* section, const char* valueName, std::uint32_t& field) {
  entries_.push_back(Entry{&field, &field, section, valueName});
}
void SettingsStoreBase::addEntry(const char* section, const char* valueName, std::string& field) {
  entries_.push_back(Entry{&field, &field, section, valueName});
}
void SettingsStoreBase::addEntry(const char* section, const char* valueName, bool& field) {
  entries_.push_back(Entry{&field, &field, section, valueName});
}
void SettingsStoreBase::addEntry(const char* section, const char* valueName, std::uint64_t& field) {
  entries_.push_back(Entry{&field, &field, section, valueName});
}

// A null `only` means every entry in table order.
ResultCode SettingsStoreBase::loadAll() { return transfer(Direction::Load, nullptr); }

ResultCode SettingsStoreBase::saveAll() { return transfer(Direction::Save, nullptr); }

ResultCode SettingsStoreBase::saveOne(const void* field) {
  std::lock_guard guard(mutex_);
  // The lock is taken before the search so the table cannot change meanwhile; transfer locks
  // again, which the recursive mutex allows, as it does for setAndSave calling in while already
  // holding it.
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [field](const Entry& e) { return e.address == field; });
  // An address that no entry has returns Ok at once, without opening any key.
  return it == entries_.end() ? rc::Ok : transfer(Direction::Save, &*it);
}

ResultCode SettingsStoreBase::transfer(Direction direction, const Entry* only) {
  std::lock_guard guard(mutex_);
  // Checked before the parent, so a store with no key name never reports KeyNotOpen.
  if (!loadEnabled_) return rc::Ok;
  if (!parent_) return rc::KeyNotOpen;
  RegistryKey& key = *parent_;
  // The key's lock is taken only after the store's, which keeps to the lock order.
  std::lock_guard keyGuard(key);
  ResultCode result = key.openLevelOne(keyName_);
  if (failed(result)) return result;
  const bool load = direction == Direction::Load;
  ResultCode last = rc::Ok;
  for (const Entry& entry : entries_) {
    // The match is by entry pointer, so saveOne writes just its own entry even if another entry
    // names the same section and value.
    if (only && &entry != only) continue;
    // Each entry opens its own section before its value is touched, so entries from different
    // sections may sit in the table in any order.
    result = key.openSection(entry.section);
    if (succeeded(result)) {
      const char* name = entry.valueName;
      result = std::visit(
          Overloaded{
              [&](std::int32_t* f) {
                return load ? key.readInt(name, *f) : key.writeInt(name, *f);
              },
              [&](std::uint32_t* f) {
                return load ? key.readDword(name, *f) : key.writeDword(name, *f);
              },
              [&](std::string* f) {
                return load ? key.readString(name, *f) : key.writeString(name, *f);
              },
              [&](bool* f) { return load ? key.readBool(name, *f) : key.writeBool(name, *f); },
              [&](RegistryObject* f) { return load ? f->load(key) : f->save(key); },
              [&](std::uint64_t* f) {
                return load ? key.readQword(name, *f) : key.writeQword(name, *f);
              },
          },
          entry.field);
    }
    // A failure to open the section and a failed read or write both count here, and a later
    // success does not clear it. For example, if entry A fails with X, B succeeds and C fails with
    // Y, the walk returns Y.
    if (failed(result)) last = result;
  }
  return last;
}

}  // namespace bravik
