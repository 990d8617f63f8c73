#pragma once
// A sector viewer window: the hex view of one source (a volume or a found file), a status bar
// with the caret's offset and sector, and the commands go to (32811), find (32812), find next
// (32814), copy (57634) and close (32813), in its menu and its context menu. A search runs on a
// worker thread behind the animated search dialog; closing that dialog cancels it. Any number of
// viewers may be open (ViewerList); each remembers the placement of the last one closed.
#include <QMainWindow>

#include <cstdint>

#include "io/SectorPattern.h"
#include "io/SectorViewSource.h"

class QLabel;

namespace bravik {
struct ApplicationContext;
}

namespace bravik::ui {

class CSectorView;

class CSectorsViewFrame : public QMainWindow {
  Q_OBJECT

 public:
  // `app` (may be null) gives the settings and the stored placement.
  explicit CSectorsViewFrame(ApplicationContext* app);
  ~CSectorsViewFrame() override;

  // Shows `source`; widens the window when the rows do not fit.
  void SetSource(Ref<SectorViewSource> source);
  SectorViewSource* source() const { return source_.get(); }
  CSectorView* view() const { return view_; }
  QString statusText() const;

  // The commands; the dialog ones open their dialog, the others act at once.
  void goToCommand();
  void findCommand();
  void findNext();
  // Go to `text` as the go-to field reads it; false (and nothing moves) for an empty text.
  bool goTo(const QString& text);
  // Searches `pattern` from the caret, as the Find dialog's OK does; false when a message said
  // that nothing was found (or the search was cancelled, which says nothing).
  bool find(const SectorPattern& pattern);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Runs the stored pattern from `start`; true when the match was selected.
  bool runSearch(std::uint64_t start);
  void notFound();
  void updateStatus();
  void savePlacement();

  ApplicationContext* app_;
  CSectorView* view_;
  QLabel* status_;
  QMenu* editMenu_;
  Ref<SectorViewSource> source_;
  SectorPattern pattern_;
  bool firstShow_ = true;
};

}  // namespace bravik::ui
