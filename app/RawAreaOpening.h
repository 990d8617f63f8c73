#pragma once
// Any source taken as a raw area on request: a disk, a partition, an image file or a lettered
// volume is described by the synthetic boot sector of a raw area (partitions/RawAreaBootSector.h)
// over all of its sectors, whatever it holds, so that the analyser factory opens it as the raw
// analyser and its deep analysis searches every cluster for files by their content.
//
// A lettered volume carries the boot sector as its replacement boot sector; a partition becomes
// a raw partition over the same sectors; a whole disk, and an image file or block device given as
// a path (attached as a disk, as a whole-disk image is, so a compressed or split image is read
// through its reader), becomes a raw partition from its first sector to its last.
#include <cstdint>

#include "app/VolumeOpening.h"

namespace bravik {

// The cluster size a raw area gets when none is asked for.
inline constexpr std::uint32_t kDefaultRawClusterBytes = 4096;

// The source `name` names as a raw area with clusters of `clusterBytes`. Outcomes: Opened;
// Missing or Unreadable as resolveSourceName says; ClusterRefused when `clusterBytes` is not the
// source's sector size times a power of two up to 128.
OpenedSource openRawArea(const SourceName& name, std::uint32_t clusterBytes,
                         std::uint32_t scanFlags);

}  // namespace bravik
