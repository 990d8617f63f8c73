#pragma once
// What every viewer window of the plug-in shares: the source it shows, the worker thread that
// reads it, and the error state that replaces the content when the file cannot be shown.
//
// Tasks given to worker() capture the source and shared state, never the widget itself; they
// hand results back with SourceWorker::deliver(this, ...), which drops them once the widget is
// gone. The widget's destructor waits for the running task, so the source must outlive it.
#include <QString>
#include <QWidget>

#include <memory>

#include "peekplug/PeekPlug.h"
#include "peekplug/SourceWorker.h"

class QLabel;

namespace peekplug {

class ViewerWidget : public QWidget {
 public:
  ViewerWidget(Source& source, QWidget* parent);
  ~ViewerWidget() override;

  // One line about the file; the error text once the viewer failed.
  QString description() const { return failed_ ? error_ : description_; }
  bool failed() const { return failed_; }

 protected:
  // The widget that shows the content; it fills the viewer.
  void setContent(QWidget* content);
  void setDescription(const QString& text) { description_ = text; }
  // Shows `why` in place of the content.
  void fail(const QString& why);
  Source& source() { return source_; }
  SourceWorker& worker() { return *worker_; }

 private:
  Source& source_;
  std::unique_ptr<SourceWorker> worker_;
  QWidget* content_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QString description_;
  QString error_;
  bool failed_ = false;
};

// The size of a file in words: "0 bytes", "5 bytes", "12.3 KB", "4.1 MB", "2.0 GB".
QString sizeText(std::uint64_t bytes);

}  // namespace peekplug
