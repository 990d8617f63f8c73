#pragma once
// The dark bar above the panes that names the selected volume: its icon (1123), its name in bold
// white (1120; "No drive selected", TextId::NoDriveSelected, without a volume), a properties button (1121) whose
// pop-up lists name, total size, sector and cluster size and file system, and a menu button
// (1122) with the volume's commands: create a disk image (32825, createImageRequested; the main
// window enables it) and open the sector viewer (32826, sectorViewerRequested). The
// properties are read once per volume by opening an analyser on it quietly.
#include <QWidget>

#include <optional>

#include "app/VolumeProperties.h"
#include "io/SourceInfo.h"

class QLabel;
class QMenu;
class QToolButton;

namespace bravik::ui {

class VolumeHeaderBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kBackground = 0x878787;

  explicit VolumeHeaderBar(QWidget* parent = nullptr);

  // Shows `volume` (null: none). The properties of the previous volume are forgotten.
  void setVolume(SourceInfo* volume);
  SourceInfo* volume() const { return volume_.get(); }

  // Opens the properties pop-up 5 pixels right of and below the title's bottom-right corner;
  // returns it (it deletes itself when closed), or null without a volume.
  QWidget* showProperties();
  // Opens the volume's menu below the title, 85 pixels left of it (kept on the bar).
  void showMenu();
  QMenu* menu() const { return menu_; }
  void setImageCommandEnabled(bool enabled);

 signals:
  // The menu's create-image command for the shown volume.
  void createImageRequested();
  // The menu's sector viewer command for the shown volume.
  void sectorViewerRequested();

 private:
  const VolumeProperties& properties();

  Ref<SourceInfo> volume_;
  std::optional<VolumeProperties> properties_;
  QLabel* icon_;
  QLabel* title_;
  QToolButton* propertiesButton_;
  QToolButton* menuButton_;
  QMenu* menu_;
  QAction* imageAction_;
};

}  // namespace bravik::ui
