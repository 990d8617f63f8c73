#include "cli/SourceArgument.h"

#include <cstdio>

#include "cli/Commands.h"
#include "cli/DiskTables.h"

namespace bravik::cli {

Ref<SourceInfo> openSource(const std::string& text, SourceUse use, std::uint32_t scanFlags,
                           int& status, SourceName* parsed) {
  SourceName name;
  if (!parseSourceName(text, name)) {
    std::fprintf(stderr, "bravik-cli: %s does not name a source\n", text.c_str());
    status = kExitUsage;
    return nullptr;
  }
  if (parsed) *parsed = name;
  const OpenedSource opened = use == SourceUse::Analyse ? openVolume(name, scanFlags)
                                                        : resolveSourceName(name, use == SourceUse::Disk, scanFlags);
  if (opened.outcome == OpenedSource::Outcome::Opened) {
    status = kExitOk;
    return opened.descriptor;
  }
  status = kExitFailure;
  if (opened.outcome == OpenedSource::Outcome::SeveralPartitions) {
    printPartitionTable(stderr, *opened.disk);
    std::fprintf(stderr, "bravik-cli: %s, P from the Part column above\n", opened.message.c_str());
    return nullptr;
  }
  std::string message = opened.message;
  if (opened.outcome == OpenedSource::Outcome::Unreadable) message += permissionHint(opened.error);
  std::fprintf(stderr, "bravik-cli: %s\n", message.c_str());
  return nullptr;
}

}  // namespace bravik::cli
