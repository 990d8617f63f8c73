/*
 * Writes and reads the versioned records of entries and files. A file record has its own version
 * byte followed by the full entry record, which carries a second one, so both must match on load.
 */
#include "fs/FileItem.h"

namespace bravik {

namespace {
constexpr std::uint8_t kRecordVersion = 1;
}

void FileEntry::saveEntry(ArchiveWriter& out) const {
  out.u8(kRecordVersion);
  out.u32(id);
  out.u8(deleted);
  out.u64(creation);
  out.u64(modification);
  location.save(out);
}

ResultCode FileEntry::loadEntry(ArchiveReader& in) {
  std::uint8_t version = 0;
  if (!in.u8(version)) return rc::ArchiveFormat;
  if (version != kRecordVersion) return rc::UnsupportedVersion;
  if (!in.u32(id) || !in.u8(deleted) || !in.u64(creation) || !in.u64(modification))
    return rc::ArchiveFormat;
  return location.load(in);
}

void FileItem::save(ArchiveWriter& out) const {
  out.u8(kRecordVersion);
  saveEntry(out);
  out.str(name);
  out.u8(static_cast<std::uint8_t>(chance));
  out.u64(size);
}

ResultCode FileItem::load(ArchiveReader& in) {
  std::uint8_t version = 0;
  if (!in.u8(version)) return rc::ArchiveFormat;
  if (version != kRecordVersion) return rc::UnsupportedVersion;
  const ResultCode entry = loadEntry(in);
  // The entry's code is passed on unchanged, so a location's own version error reaches the caller.
  if (failed(entry)) return entry;
  std::uint8_t storedChance = 0;
  if (!in.str(name) || !in.u8(storedChance) || !in.u64(size)) return rc::ArchiveFormat;
  // The byte is read unsigned and reinterpreted as signed, undoing the cast in save.
  chance = static_cast<std::int8_t>(storedChance);
  return rc::Ok;
}

}  // namespace bravik
