#pragma once
// When the main window's balloon hints may show, kept in two lists of the SettingsStore by the
// balloon's text number: cpdarrBaloons holds every balloon that has been shown and closed,
// cpdarrBaloonsPopup those closed with "Don't show this again" ticked.
#include <cstdint>

namespace bravik {

class SettingsStore;

enum class BalloonState {
  NeverShown,  // in neither list: may pop up on its own
  Shown,       // only in cpdarrBaloons: no longer pops up on its own
  Suppressed,  // in both lists: never shown again
};

BalloonState balloonState(const SettingsStore& settings, std::uint32_t balloon);

// Only a balloon that has never been shown pops up on its own.
inline bool balloonMayPopUp(const SettingsStore& settings, std::uint32_t balloon) {
  return balloonState(settings, balloon) == BalloonState::NeverShown;
}

// A balloon shows on hover until it has been closed with the check box ticked.
inline bool balloonMayShowOnHover(const SettingsStore& settings, std::uint32_t balloon) {
  return balloonState(settings, balloon) != BalloonState::Suppressed;
}

// Records that `balloon` was closed (by its close button, by the program or by its window going
// away): it joins cpdarrBaloons, and with `suppressTicked` also cpdarrBaloonsPopup. Numbers
// already listed are not added twice.
void recordBalloonClosed(SettingsStore& settings, std::uint32_t balloon, bool suppressTicked);

}  // namespace bravik
