#pragma once
// The dialog that starts a lost-partition search: the disk (a drop-down of the disks offered),
// the range of it to search (start and length in the disk's unit, MiB or GiB above 1 GiB), the
// file-system kinds to look for (one bit each of dwScanFS) and whether to forget what earlier
// searches of the disk read. It ends with kSearchRange (the chosen range), kSearchWholeDisk or
// kWriteDiskLog (shown in the info mode only); anything else means cancelled.
#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

#include "partitions/DiskInfo.h"

namespace bravik::ui {

struct PartitionSearchDisk {
  QString text;  // "name (size)"
  Ref<DiskInfo> disk;
  double maximum = 0;  // the disk's size in its unit
  double start = 0;    // the range kept for the disk, in its unit
  double end = 0;
  bool gigabytes = false;  // the unit: GiB when set, else MiB
};

class PartitionSearchDialog : public QDialog {
  Q_OBJECT

 public:
  enum Result { kSearchRange = 1, kSearchWholeDisk = 1072, kWriteDiskLog = 1118 };

  // `scanFlags` preselects the file-system kinds; `showDiskLog` offers the disk-log button.
  PartitionSearchDialog(std::vector<PartitionSearchDisk> disks, int preselected, std::uint32_t scanFlags,
                        bool showDiskLog, QWidget* parent = nullptr);
  ~PartitionSearchDialog() override;

  // After the dialog: the chosen disk with its range, its index, the kinds and the new-search box.
  const PartitionSearchDisk& current() const;
  int currentIndex() const;
  std::uint32_t scanFlags() const;
  bool newSearch() const;

 private:
  struct State;
  void showDisk(int index);
  void keepRange();
  void finish(int result);

  std::unique_ptr<State> state_;
};

}  // namespace bravik::ui
