/*
 * Opens a command's SOURCE argument in two steps. parse turns the text into a SourceName, and one
 * of the app-level openers yields an OpenedSource. descriptorOf then reduces that outcome to a
 * descriptor, or to messages on standard error plus an exit status.
 */
#include "cli/SourceArgument.h"

#include <cstdio>

#include "cli/Commands.h"
#include "cli/DiskTables.h"

namespace bravik::cli {

namespace {

bool parse(const std::string& text, SourceName& name, int& status, SourceName* parsed) {
  if (!parseSourceName(text, name)) {
    std::fprintf(stderr, "bravik-cli: %s does not name a source\n", text.c_str());
    status = kExitUsage;
    return false;
  }
  // parsed is written only when the text parses.
  if (parsed) *parsed = name;
  return true;
}

// The descriptor of `opened`, or null with what went wrong on standard error and `status` set.
Ref<SourceInfo> descriptorOf(const OpenedSource& opened, int& status) {
  if (opened.outcome == OpenedSource::Outcome::Opened) {
    status = kExitOk;
    return opened.descriptor;
  }
  // A refused cluster size is a usage error; every other failure is kExitFailure.
  status = opened.outcome == OpenedSource::Outcome::ClusterRefused ? kExitUsage : kExitFailure;
  if (opened.outcome == OpenedSource::Outcome::SeveralPartitions) {
    // With several partitions the disk's table is printed first, so the message can point at its
    // Part column.
    printPartitionTable(stderr, *opened.disk);
    std::fprintf(stderr, "bravik-cli: %s, P from the Part column above\n", opened.message.c_str());
    return nullptr;
  }
  std::string message = opened.message;
  if (opened.outcome == OpenedSource::Outcome::Unreadable) message += permissionHint(opened.error);
  std::fprintf(stderr, "bravik-cli: %s\n", message.c_str());
  return nullptr;
}

}  // namespace

Ref<SourceInfo> openSource(const std::string& text, SourceUse use, std::uint32_t scanFlags,
                           int& status, SourceName* parsed) {
  SourceName name;
  if (!parse(text, name, status, parsed)) return nullptr;
  // Only Analyse opens a volume; Disk and Read both resolve the name, and Disk also takes a path
  // as a whole disk.
  return descriptorOf(use == SourceUse::Analyse ? openVolume(name, scanFlags)
                                                : resolveSourceName(name, use == SourceUse::Disk, scanFlags),
                      status);
}

Ref<SourceInfo> openRawSource(const std::string& text, std::uint32_t clusterBytes,
                              std::uint32_t scanFlags, int& status, SourceName* parsed) {
  SourceName name;
  if (!parse(text, name, status, parsed)) return nullptr;
  return descriptorOf(openRawArea(name, clusterBytes, scanFlags), status);
}

}  // namespace bravik::cli
