#include "ui/RecoverDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "app/settings/SettingsStore.h"
#include "io/ImageInfo.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::ui {
namespace {

// When every file is written anyway (existing folders selected, a partition), the deleted-only
// box is off and the dialog says why, beside it and as its tip; otherwise it says nothing.
TEST(RecoverDialog, SaysWhyDeletedOnlyCannotApply) {
  SettingsStore settings;
  auto source = makeRef<ImageInfo>("/images/volume.img", "volume.img");
  const QString reason = QString::fromStdString(resourceText(TextId::DeletedOnlyNotApplicable));
  for (bool forced : {true, false}) {
    SCOPED_TRACE(forced);
    RecoverDialog dialog(settings, *source, forced, true);
    dialog.show();
    auto* box = dialog.findChild<QCheckBox*>("deletedOnly");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->isEnabled(), !forced);
    auto* label = dialog.findChild<QLabel*>("deletedOnlyReason");
    EXPECT_EQ(label != nullptr && label->isVisible(), forced);
    if (forced) {
      EXPECT_EQ(label->text(), reason);
      EXPECT_EQ(box->toolTip(), reason);
    }
  }
}

}  // namespace
}  // namespace bravik::ui
