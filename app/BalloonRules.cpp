/*
 * Derives a balloon's state from the two settings lists and adds its number to them when it
 * closes.
 */
#include "app/BalloonRules.h"

#include <algorithm>
#include <vector>

#include "app/settings/SettingsStore.h"

namespace bravik {

namespace {

bool listed(const std::vector<std::uint32_t>& list, std::uint32_t balloon) {
  return std::find(list.begin(), list.end(), balloon) != list.end();
}

// Adds `balloon` to `list`; false when it was there already.
bool addOnce(std::vector<std::uint32_t>& list, std::uint32_t balloon) {
  if (listed(list, balloon)) return false;
  list.push_back(balloon);
  return true;
}

}  // namespace

// Both lists mean suppressed; either list alone counts as shown, so a number only in the popup
// list is also treated as shown.
BalloonState balloonState(const SettingsStore& settings, std::uint32_t balloon) {
  const bool shown = listed(settings.cpdarrBaloons(), balloon);
  const bool popup = listed(settings.cpdarrBaloonsPopup(), balloon);
  if (shown && popup) return BalloonState::Suppressed;
  if (shown || popup) return BalloonState::Shown;
  return BalloonState::NeverShown;
}

// Edits copies and writes a list back only when the number was new, so closing a balloon already
// recorded leaves the store unchanged.
void recordBalloonClosed(SettingsStore& settings, std::uint32_t balloon, bool suppressTicked) {
  std::vector<std::uint32_t> shown = settings.cpdarrBaloons();
  if (addOnce(shown, balloon)) settings.setCpdarrBaloons(std::move(shown));
  if (!suppressTicked) return;
  std::vector<std::uint32_t> popup = settings.cpdarrBaloonsPopup();
  if (addOnce(popup, balloon)) settings.setCpdarrBaloonsPopup(std::move(popup));
}

}  // namespace bravik
