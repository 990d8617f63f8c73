#pragma once
// The start of a lost-partition search from the drive dialog: the disks worth searching (present,
// readable, at least 1 MiB) offered in the partition-search dialog, the disk chosen last time
// preselected; the chosen range turned into sectors; and the disk log the dialog's log button
// writes instead of a search.
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/PartitionSearchDialog.h"

class QWidget;

namespace bravik {
class DeviceList;
class SettingsStore;
}  // namespace bravik

namespace bravik::ui {

struct PartitionSearchChoice {
  PartitionSearchDisk disk;  // with the range chosen, in its unit
  bool fresh = false;        // forget what earlier searches read
  std::uint32_t scanFlags = 0;
};

// The disks the search is offered for, each with its whole size as the range.
std::vector<PartitionSearchDisk> searchableDisks(DeviceList& devices);

// Runs the partition-search dialog. Tells the user when no disk can be searched; writes the
// disk log when its button ends the dialog. The chosen kinds are kept in dwScanFS and the chosen
// disk as the one to preselect next time. Empty when no search is to run.
std::optional<PartitionSearchChoice> choosePartitionSearch(QWidget* parent, DeviceList& devices,
                                                           SettingsStore& settings, bool infoMode);

// Sectors [first, last] of the chosen range on a disk of `sectors` sectors of `bytesPerSector`
// bytes, widened by 2000 sectors each way and kept on the disk; false when nothing is left.
bool searchSectors(const PartitionSearchDisk& disk, std::uint32_t bytesPerSector, std::uint64_t sectors,
                   std::uint64_t& first, std::uint64_t& last);

}  // namespace bravik::ui
