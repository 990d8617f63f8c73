#pragma once
// The progress dialog of disk image writing: the status text of the writing, the bar the writer
// drives through progress(), and Cancel (or closing the dialog), which asks the scan
// controller's worker to stop before its next chunk. It appears only when shown, never by
// itself, so that questions asked before the writing starts are not hidden behind it.
#include <QProgressDialog>

#include <memory>

#include "base/ProgressSink.h"

namespace bravik {
class ScanController;
}

namespace bravik::ui {

class BarProgress;

class ImageProgressDialog : public QProgressDialog {
  Q_OBJECT

 public:
  ImageProgressDialog(ScanController& controller, QWidget* parent);
  ~ImageProgressDialog() override;

  // What the writer reports to; it must outlive the writing.
  ProgressSink& progress();

 private:
  std::unique_ptr<BarProgress> progress_;
};

}  // namespace bravik::ui
