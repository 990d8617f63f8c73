/*
 * Parses SOURCE text into a SourceSpec and resolves it to a descriptor. The result is a volume
 * letter, an image path (or, when asked, a path attached as a disk), a numbered disk, or one
 * partition of a disk found by listing its tables. Failures come back as null with the reason in
 * error.
 */
#include "cli/SourceSpec.h"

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
  // from_chars rejects signs, blanks and values beyond 32 bits, and the pointer check refuses
  // trailing text such as "3x".
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

bool parseSourceSpec(const std::string& text, SourceSpec& spec) {
  spec = {};
  // Only a letter followed by a colon counts, so "c:" becomes volume C while anything longer falls
  // through to a path.
  if (text.size() == 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    spec.form = SourceSpec::Form::Volume;
    spec.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return true;
  }
  // Once the prefix matches, a bad number fails instead of falling back to a path: "disk:2" is
  // disk 2 and "disk:2:0" its partition 0, while "disk:2:0:1" and "disk:x" are refused.
  if (text.rfind("disk:", 0) == 0) {
    const std::string rest = text.substr(5);
    const auto colon = rest.find(':');
    if (colon == std::string::npos) {
      spec.form = SourceSpec::Form::Disk;
      return parseNumber(rest, spec.disk);
    }
    spec.form = SourceSpec::Form::DiskPartition;
    return parseNumber(rest.substr(0, colon), spec.disk) &&
           parseNumber(rest.substr(colon + 1), spec.partition);
  }
  spec.form = SourceSpec::Form::Path;
  spec.path = text;
  return !text.empty();
}

Ref<SourceInfo> resolveSource(const SourceSpec& spec, bool pathAsDisk, std::uint32_t scanFlags,
                              std::string& error) {
  switch (spec.form) {
    case SourceSpec::Form::Volume: {
      platform::VolumeEntry entry;
      if (!platform::findVolume(spec.letter, entry)) {
        error = std::string("no volume has the letter ") + spec.letter + ":";
        return nullptr;
      }
      return makeRef<VolumeInfo>(spec.letter, entry.devicePath, entry.removable, 0);
    }
    case SourceSpec::Form::Path: {
      if (!pathAsDisk) return makeRef<ImageInfo>(spec.path, spec.path);
      platform::attachDiskImage(spec.path);
      // The attached image is taken to be the last entry in the physical disk list, and that
      // entry's index becomes the disk number.
      const auto number = static_cast<std::uint32_t>(platform::physicalDisks().size() - 1);
      return makeRef<DiskInfo>(number, spec.path);
    }
    case SourceSpec::Form::Disk:
    case SourceSpec::Form::DiskPartition: break;
  }
  platform::DiskEntry entry;
  if (!platform::findDisk(spec.disk, entry)) {
    error = "there is no disk " + std::to_string(spec.disk);
    return nullptr;
  }
  auto disk = makeRef<DiskInfo>(spec.disk, entry.devicePath);
  if (spec.form == SourceSpec::Form::Disk) return disk;
  if (!listPartitions(*disk, scanFlags, error)) return nullptr;
  const auto partitions = disk->Found();
  // Partition numbers are zero-based indexes into the disk's found list, filled by listPartitions
  // just above.
  if (spec.partition >= partitions.size()) {
    error = "disk " + std::to_string(spec.disk) + " has no partition " +
            std::to_string(spec.partition);
    return nullptr;
  }
  return partitions[spec.partition];
}

}  // namespace bravik::cli
