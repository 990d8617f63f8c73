#pragma once
// Every field of the two settings stores as it appears in the registry file: where it lives, its
// default, a value other than the default, and the file lines that hold that value.
#include <functional>
#include <string>
#include <vector>

#include "app/settings/GuiStateStore.h"
#include "app/settings/SettingsStore.h"

namespace bravik::test {

inline constexpr const char* kBravikRoot = "HKEY_CURRENT_USER\\Software\\Ternwick\\Bravik";

struct SettingsRow {
  std::string label;
  std::string key;    // below the root: "Settings\\Options", "GUI"
  std::string lines;  // REGEDIT4 value lines holding `set`'s value
  std::function<void(SettingsStore&, GuiStateStore&)> set;
  // EXPECTs that the field holds the value `set` stores (true) or its default (false).
  std::function<void(const SettingsStore&, const GuiStateStore&, bool setValue)> check;
};

const std::vector<SettingsRow>& settingsRows();

// A REGEDIT4 file with the lines of every row.
std::string settingsFileText();

}  // namespace bravik::test
