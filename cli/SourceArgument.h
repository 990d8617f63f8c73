#pragma once
// A SOURCE argument opened for a command (the forms are in app/VolumeOpening.h), with what went
// wrong told on standard error.
#include <cstdint>
#include <string>

#include "app/RawAreaOpening.h"
#include "app/VolumeOpening.h"

namespace bravik::cli {

// How a command takes a SOURCE: the volume to analyse (a whole disk given as a path is examined
// for its partitions), the sectors as the name reads, or a whole disk.
enum class SourceUse { Analyse, Read, Disk };

// The descriptor `text` names for `use`, or null with the reason on standard error and `status`
// the exit status: kExitUsage for a malformed SOURCE, kExitFailure otherwise. A whole disk with
// several partitions is listed as `tables` lists it, with how to name one.
Ref<SourceInfo> openSource(const std::string& text, SourceUse use, std::uint32_t scanFlags,
                           int& status, SourceName* parsed = nullptr);

// The source `text` names taken as a raw area with clusters of `clusterBytes`
// (app/RawAreaOpening.h), as openSource tells failures; a cluster size that does not suit the
// source's sectors is a usage error.
Ref<SourceInfo> openRawSource(const std::string& text, std::uint32_t clusterBytes,
                              std::uint32_t scanFlags, int& status, SourceName* parsed = nullptr);

}  // namespace bravik::cli
