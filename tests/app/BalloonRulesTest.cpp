/*
 * Checks how a hint's balloon state follows from two settings lists, and how closing a balloon
 * adds the hint's id to them. A hint in neither list is NeverShown, in exactly one is Shown, and
 * in both is Suppressed; the pop-up and hover checks follow from that state.
 */
#include "app/BalloonRules.h"

#include <gtest/gtest.h>

#include "app/settings/SettingsStore.h"

namespace bravik {
namespace {

constexpr std::uint32_t kHint = 61373;

// The id 61000 in both lists shows that other hints' entries leave kHint's state alone.
TEST(BalloonRules, StateFollowsTheTwoLists) {
  struct Case {
    std::vector<std::uint32_t> shown, popup;
    BalloonState want;
  } cases[] = {
      {{}, {}, BalloonState::NeverShown},
      {{61000}, {61000}, BalloonState::NeverShown},
      {{kHint}, {}, BalloonState::Shown},
      {{}, {kHint}, BalloonState::Shown},
      {{61000, kHint}, {kHint}, BalloonState::Suppressed},
  };
  for (const auto& c : cases) {
    SettingsStore settings;
    settings.setCpdarrBaloons(c.shown);
    settings.setCpdarrBaloonsPopup(c.popup);
    EXPECT_EQ(balloonState(settings, kHint), c.want);
    EXPECT_EQ(balloonMayPopUp(settings, kHint), c.want == BalloonState::NeverShown);
    EXPECT_EQ(balloonMayShowOnHover(settings, kHint), c.want != BalloonState::Suppressed);
  }
}

TEST(BalloonRules, ClosingPlainlyStopsThePopUpButNotTheBalloon) {
  SettingsStore settings;
  // A plain close records the id in the shown list only, and the second close does not append it
  // again.
  recordBalloonClosed(settings, kHint, false);
  EXPECT_EQ(balloonState(settings, kHint), BalloonState::Shown);
  recordBalloonClosed(settings, kHint, false);
  EXPECT_EQ(settings.cpdarrBaloons(), std::vector<std::uint32_t>{kHint});
  EXPECT_TRUE(settings.cpdarrBaloonsPopup().empty());
}

TEST(BalloonRules, ClosingWithTheCheckBoxTickedSuppressesForGood) {
  SettingsStore settings;
  settings.setCpdarrBaloons({61000, kHint});
  recordBalloonClosed(settings, kHint, true);
  recordBalloonClosed(settings, kHint, true);
  EXPECT_EQ(balloonState(settings, kHint), BalloonState::Suppressed);
  EXPECT_EQ(settings.cpdarrBaloons(), (std::vector<std::uint32_t>{61000, kHint}));
  EXPECT_EQ(settings.cpdarrBaloonsPopup(), std::vector<std::uint32_t>{kHint});
}

}  // namespace
}  // namespace bravik
