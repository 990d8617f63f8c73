/*
 * Builds the disk-image writing dialog from resource texts and a plain progress bar, which a
 * BarProgress drives for the writer. Cancel becomes a stop request on the scan controller.
 */
#include "ui/ImageProgressDialog.h"

#include <QProgressBar>

#include <limits>

#include "app/ScanController.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/BarProgress.h"

namespace bravik::ui {

ImageProgressDialog::ImageProgressDialog(ScanController& controller, QWidget* parent)
    : QProgressDialog(parent) {
  setObjectName("imageProgress");
  setWindowTitle(QString::fromStdString(resourceText(TextId::DiskImageCaption)));
  setLabelText(QString::fromStdString(resourceText(TextId::WritingImage)));
  setWindowModality(Qt::WindowModal);
  // Shown and hidden by its owner only.
  setAutoClose(false);
  setAutoReset(false);
  // With the largest int as minimum duration, reporting progress never pops the dialog up by
  // itself. Together with no auto close and no auto reset, only the owner's show and hide change
  // it.
  setMinimumDuration(std::numeric_limits<int>::max());
  auto* bar = new QProgressBar(this);
  setBar(bar);
  progress_ = std::make_unique<BarProgress>(bar, nullptr);
  // The controller is captured by reference, so it must outlive the dialog.
  connect(this, &QProgressDialog::canceled, this, [&controller] { controller.requestStop(); });
}

ImageProgressDialog::~ImageProgressDialog() = default;

ProgressSink& ImageProgressDialog::progress() { return *progress_; }

}  // namespace bravik::ui
