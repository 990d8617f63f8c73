#include "cli/SourceArgument.h"

#include <cctype>
#include <charconv>

#include "cli/DiskTables.h"
#include "io/ImageInfo.h"
#include "io/VolumeInfo.h"
#include "partitions/DiskInfo.h"
#include "platform/DiskNamespace.h"
#include "platform/VolumeNamespace.h"

namespace bravik::cli {

namespace {

bool parseNumber(const std::string& text, std::uint32_t& value) {
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

bool parseSourceArgument(const std::string& text, SourceArgument& argument) {
  argument = {};
  if (text.size() == 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    argument.form = SourceArgument::Form::Volume;
    argument.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return true;
  }
  if (text.rfind("disk:", 0) == 0) {
    const std::string rest = text.substr(5);
    const auto colon = rest.find(':');
    if (colon == std::string::npos) {
      argument.form = SourceArgument::Form::Disk;
      return parseNumber(rest, argument.disk);
    }
    argument.form = SourceArgument::Form::DiskPartition;
    return parseNumber(rest.substr(0, colon), argument.disk) &&
           parseNumber(rest.substr(colon + 1), argument.partition);
  }
  argument.form = SourceArgument::Form::Path;
  argument.path = text;
  return !text.empty();
}

Ref<SourceInfo> resolveSource(const SourceArgument& argument, bool pathAsDisk, std::uint32_t scanFlags,
                              std::string& error) {
  switch (argument.form) {
    case SourceArgument::Form::Volume: {
      platform::VolumeEntry entry;
      if (!platform::findVolume(argument.letter, entry)) {
        error = std::string("no volume has the letter ") + argument.letter + ":";
        return nullptr;
      }
      return makeRef<VolumeInfo>(argument.letter, entry.devicePath, entry.removable, 0);
    }
    case SourceArgument::Form::Path: {
      if (!pathAsDisk) return makeRef<ImageInfo>(argument.path, argument.path);
      platform::attachDiskImage(argument.path);
      const auto number = static_cast<std::uint32_t>(platform::physicalDisks().size() - 1);
      return makeRef<DiskInfo>(number, argument.path);
    }
    case SourceArgument::Form::Disk:
    case SourceArgument::Form::DiskPartition: break;
  }
  platform::DiskEntry entry;
  if (!platform::findDisk(argument.disk, entry)) {
    error = "there is no disk " + std::to_string(argument.disk);
    return nullptr;
  }
  auto disk = makeRef<DiskInfo>(argument.disk, entry.devicePath);
  if (argument.form == SourceArgument::Form::Disk) return disk;
  if (!listPartitions(*disk, scanFlags, error)) return nullptr;
  const auto partitions = disk->Found();
  if (argument.partition >= partitions.size()) {
    error = "disk " + std::to_string(argument.disk) + " has no partition " +
            std::to_string(argument.partition);
    return nullptr;
  }
  return partitions[argument.partition];
}

}  // namespace bravik::cli
