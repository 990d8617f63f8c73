#pragma once
// The viewer of OLE office documents (Word, Excel, PowerPoint and other compound files), made
// by the preview engine rather than the plug-in: LibreOffice renders the document's first page
// (LibreOfficeConversion.h) on a thread of the viewer's own. Because LibreOffice takes a moment
// to start, the first office document of a run shows a notice and a button; once the button is
// pressed (the run flag SettingsStore::officePreviewAllowed), office documents load directly.
// Without LibreOffice the viewer says so.
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

#include "app/settings/SettingsStore.h"
#include "peekplug/PeekPlug.h"

class QLabel;
class QPushButton;

namespace bravik::preview {

class PreviewEngine;

// The view window (control id 5928): the notice with its button (5929), the page, or a message.
class COfficeView : public QWidget {
 public:
  explicit COfficeView(QWidget* parent);
  void showNotice(const QString& text);
  void showMessage(const QString& text);
  void showPage(const QImage& page);
  QPushButton* button() const { return button_; }
  QLabel* message() const { return message_; }
  const QImage& page() const { return page_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* message_ = nullptr;
  QPushButton* button_ = nullptr;
  QImage page_;
};

class OfficeViewer : public peekplug::Viewer {
 public:
  OfficeViewer(PreviewEngine& engine, SettingsStore& settings);
  // Stops LibreOffice, then deletes the view and the source.
  ~OfficeViewer() override;

  // Creates the view in `host`; with the run flag set, starts loading the document. Takes the
  // source on success.
  bool create(void* engine, QWidget* host, const peekplug::Rect& rect, peekplug::Source* source,
              std::uint32_t kind, std::uint32_t* error) override;
  QWidget* window() override { return view_; }
  void hide() override {}
  void description(char* buffer, std::uint32_t size) override;
  // The button's action: office documents load directly from now on; the same file is previewed
  // again.
  void showDocument();

 private:
  void load();

  PreviewEngine& engine_;
  SettingsStore& settings_;
  QPointer<COfficeView> view_;
  std::unique_ptr<peekplug::Source> source_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
};

}  // namespace bravik::preview
