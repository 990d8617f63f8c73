/*
 * Turns a name the user gives into an opened source descriptor. parseSourceName sorts the text
 * into a SourceName form, and resolveSourceName maps each form to a volume, image, disk or
 * partition descriptor. openVolume and openImageVolume add a fallback for a path with no file
 * system of its own: it is taken as a disk, listTables walks its tables, and its single analysable
 * partition is chosen. Every failure comes back as an OpenedSource outcome with a message naming
 * the source.
 */
#include "app/VolumeOpening.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <string_view>

#include "services/ShowResultCode.h"
#include "fs/AnalyzerFactory.h"
#include "io/SectorSource.h"
#include "io/VolumeInfo.h"
#include "partitions/DiskPartitionList.h"
#include "platform/DiskNamespace.h"
#include "platform/VolumeNamespace.h"

namespace bravik {

namespace {

bool parseNumber(std::string_view text, std::uint32_t& value) {
  if (text.empty()) return false;
  // from_chars takes only decimal digits, with no sign or spaces, and the check demands the whole
  // text be consumed: "12" passes, while "12a", "+1", " 1" and anything above 4294967295 fail.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// PATH@P when `text` ends in "@digits" after a non-empty path and no file has the whole name.
bool splitPartitionSuffix(const std::string& text, SourceName& name) {
  const auto at = text.rfind('@');
  // An "@" in the first place leaves no path before it, so "@3" stays a plain path.
  if (at == std::string::npos || at == 0) return false;
  std::uint32_t partition = 0;
  if (!parseNumber(std::string_view(text).substr(at + 1), partition)) return false;
  std::error_code error;
  // A file actually named "backup@2" wins over partition 2 of "backup". When exists reports an
  // error, it returns false, so the text is split.
  if (std::filesystem::exists(text, error)) return false;
  name.form = SourceName::Form::PathPartition;
  name.path = text.substr(0, at);
  name.partition = partition;
  return true;
}

OpenedSource missing(std::string message) {
  OpenedSource result;
  result.outcome = OpenedSource::Outcome::Missing;
  result.message = std::move(message);
  return result;
}

// Partition `index` of `disk` as its table listing numbers them; `what` names the disk.
OpenedSource partitionOf(const Ref<DiskInfo>& disk, std::uint32_t index, std::uint32_t scanFlags,
                         const std::string& what) {
  // listTables fills disk->Found(). A failure to open or walk is passed back unchanged, with its
  // Unreadable outcome and message.
  OpenedSource listed = listTables(disk, scanFlags);
  if (listed.outcome != OpenedSource::Outcome::Opened) return listed;
  const auto partitions = disk->Found();
  // Partitions are numbered from 0, so a listing of 3 accepts 0 to 2 and rejects 3. The Missing
  // result still carries the disk.
  if (index >= partitions.size()) {
    OpenedSource result = missing(what + " has no partition " + std::to_string(index) + " (its tables list " +
                                  std::to_string(partitions.size()) + ", numbered from 0)");
    result.disk = disk;
    return result;
  }
  return openedSource(partitions[index], disk);
}

// Whether the image's first sectors show a file system of their own (a damaged one included:
// its analyser then says what is wrong with it).
bool holdsFileSystem(ImageInfo& image) {
  Ref<SectorSource> source = image.CreateSource();
  // A source that cannot be created or opened counts as holding no file system, which sends the
  // path down the disk route.
  if (!source || !source->Open(true)) return false;
  const bool known = detectKind(*source) != FsUnknown;
  source->Close();
  return known;
}

Ref<DiskInfo> numberedDisk(std::uint32_t number) {
  platform::DiskEntry entry;
  if (!platform::findDisk(number, entry)) return nullptr;
  return makeRef<DiskInfo>(number, entry.devicePath);
}

}  // namespace

bool parseSourceName(const std::string& text, SourceName& name) {
  name = {};
  // "c:" becomes volume 'C'. Exactly two characters are required, so "c:/x" falls through to the
  // path forms.
  if (text.size() == 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    name.form = SourceName::Form::Volume;
    name.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return true;
  }
  // "disk:3" gives Disk 3, and "disk:3:1" gives partition 1 of disk 3. "disk:" or "disk:x" sets
  // the form but returns false.
  if (text.rfind("disk:", 0) == 0) {
    const std::string_view rest = std::string_view(text).substr(5);
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos) {
      name.form = SourceName::Form::Disk;
      return parseNumber(rest, name.disk);
    }
    name.form = SourceName::Form::DiskPartition;
    return parseNumber(rest.substr(0, colon), name.disk) &&
           parseNumber(rest.substr(colon + 1), name.partition);
  }
  // This is tried before the plain path, so "img.raw@1" means partition 1 of img.raw unless a file
  // with the full name exists.
  if (splitPartitionSuffix(text, name)) return true;
  name.form = SourceName::Form::Path;
  name.path = text;
  return !text.empty();
}

OpenedSource openedSource(Ref<SourceInfo> descriptor, Ref<DiskInfo> disk) {
  OpenedSource result;
  result.outcome = OpenedSource::Outcome::Opened;
  result.descriptor = std::move(descriptor);
  result.disk = std::move(disk);
  return result;
}

std::string openFailureText(const std::string& what, ResultCode error) {
  return "cannot open " + what + ": " + resultCodeText(error);
}

Ref<DiskInfo> diskOfPath(const std::string& path) {
  auto numberOf = [&path]() -> std::int64_t {
    const auto disks = platform::physicalDisks();
    for (std::size_t number = 0; number < disks.size(); ++number) {
      std::error_code error;
      // A device matches by exact string first, then by filesystem equivalence, so another
      // spelling of the same device also matches. An error from equivalent counts as no match. The
      // disk number is the index in physicalDisks.
      if (disks[number].devicePath == path || std::filesystem::equivalent(disks[number].devicePath, path, error))
        return static_cast<std::int64_t>(number);
    }
    return -1;
  };
  std::int64_t number = numberOf();
  // The path is attached only when no disk matches, and then the list is scanned again. If
  // attaching did nothing, the second scan still fails and null is returned.
  if (number < 0) {
    platform::attachDiskImage(path);
    number = numberOf();
  }
  if (number < 0) return nullptr;
  return makeRef<DiskInfo>(static_cast<std::uint32_t>(number), path);
}

OpenedSource listTables(const Ref<DiskInfo>& disk, std::uint32_t scanFlags) {
  OpenedSource result;
  result.outcome = OpenedSource::Outcome::Unreadable;
  result.disk = disk;
  {
    // Whether the disk opens at all, so that its failure is told as a failure to open.
    Ref<SectorSource> source = disk->CreateSource();
    if (!source->Open(true)) {
      result.error = source->LastOpenError();
      result.message = openFailureText(disk->DisplayName(), result.error);
      return result;
    }
    source->Close();
  }
  result.error = listDiskPartitions(*disk, scanFlags);
  if (failed(result.error)) {
    result.message = disk->DisplayName() + ": " + resultCodeText(result.error);
    return result;
  }
  // On success the disk serves as both the descriptor and the walked disk.
  return openedSource(disk, disk);
}

OpenedSource resolveSourceName(const SourceName& name, bool pathAsDisk, std::uint32_t scanFlags) {
  switch (name.form) {
    case SourceName::Form::Volume: {
      platform::VolumeEntry entry;
      if (!platform::findVolume(name.letter, entry))
        return missing(std::string("no volume has the letter ") + name.letter + ":");
      return openedSource(makeRef<VolumeInfo>(name.letter, entry.devicePath, entry.removable, 0));
    }
    case SourceName::Form::Path:
      // Without pathAsDisk, a path is wrapped as an image file without checking that it exists.
      if (!pathAsDisk) return openedSource(makeRef<ImageInfo>(name.path, name.path));
      if (Ref<DiskInfo> disk = diskOfPath(name.path)) return openedSource(disk, disk);
      return missing(name.path + " cannot be taken as a disk");
    case SourceName::Form::PathPartition:
      if (Ref<DiskInfo> disk = diskOfPath(name.path))
        return partitionOf(disk, name.partition, scanFlags, name.path);
      return missing(name.path + " cannot be taken as a disk");
    case SourceName::Form::Disk:
    // Both disk forms leave the switch and share the numbered-disk lookup below.
    case SourceName::Form::DiskPartition: break;
  }
  Ref<DiskInfo> disk = numberedDisk(name.disk);
  if (!disk) return missing("there is no disk " + std::to_string(name.disk));
  if (name.form == SourceName::Form::Disk) return openedSource(disk, disk);
  return partitionOf(disk, name.partition, scanFlags, "disk " + std::to_string(name.disk));
}

OpenedSource openVolume(const SourceName& name, std::uint32_t scanFlags) {
  // Only plain paths get the disk fallback. Every other form, PATH@P included, resolves exactly as
  // resolveSourceName does with pathAsDisk false.
  if (name.form != SourceName::Form::Path) return resolveSourceName(name, false, scanFlags);
  return openImageVolume(makeRef<ImageInfo>(name.path, name.path), scanFlags);
}

OpenedSource openImageVolume(const Ref<ImageInfo>& image, std::uint32_t scanFlags) {
  // An image whose first sectors show a file system is used as is, and is never attached as a
  // disk.
  if (holdsFileSystem(*image)) return openedSource(image);
  Ref<DiskInfo> disk = diskOfPath(image->path());
  if (!disk) return missing(image->path() + " cannot be taken as a disk");
  OpenedSource result = listTables(disk, scanFlags);
  if (result.outcome != OpenedSource::Outcome::Opened) return result;
  std::vector<Ref<PartitionInfo>> analysable;
  for (const Ref<PartitionInfo>& partition : disk->Found())
    if (partition->fsKind() != FsRaw) analysable.push_back(partition);
  if (analysable.size() == 1) return openedSource(analysable.front(), disk);
  // listTables set the descriptor to the disk itself. It is cleared so that no failed outcome
  // carries a descriptor.
  result.descriptor = nullptr;
  if (analysable.empty()) {
    result.outcome = OpenedSource::Outcome::NoFileSystem;
    result.message = image->path() + " holds no file system that this program reads, and no " +
                     "partition table that lists one";
  } else {
    result.outcome = OpenedSource::Outcome::SeveralPartitions;
    result.choices = std::move(analysable);
    result.message = image->path() + " is a whole disk with " + std::to_string(result.choices.size()) +
                     " partitions: name one as " + image->path() + "@P";
  }
  return result;
}

}  // namespace bravik
