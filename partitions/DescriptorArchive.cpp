/*
 * Wraps a descriptor's own record in a version word and its kind. On load it builds an empty
 * descriptor of the stored kind and lets that descriptor read its record.
 */
#include "partitions/DescriptorArchive.h"

#include "io/ImageInfo.h"
#include "io/VolumeInfo.h"
#include "partitions/PartitionInfo.h"

namespace bravik {

ResultCode saveDescriptor(ArchiveWriter& out, SourceInfo* descriptor) {
  if (!descriptor) return rc::NoDescriptor;
  out.u32(kDescriptorVersion);
  out.u32(static_cast<std::uint32_t>(descriptor->Kind()));
  descriptor->Save(out);
  return rc::Ok;
}

ResultCode loadDescriptor(ArchiveReader& in, Ref<SourceInfo>& loaded) {
  // Cleared first, so every early return leaves it empty.
  loaded = nullptr;
  std::uint32_t version = 0, kind = 0;
  if (!in.u32(version)) return rc::ArchiveFormat;
  if (version != kDescriptorVersion) return rc::UnsupportedVersion;
  if (!in.u32(kind)) return rc::ArchiveFormat;
  Ref<SourceInfo> descriptor;
  switch (static_cast<SourceKind>(kind)) {
    case SourceKind::Volume: descriptor = makeRef<VolumeInfo>(); break;
    case SourceKind::Image: descriptor = makeRef<ImageInfo>(); break;
    case SourceKind::Partition: descriptor = makeRef<PartitionInfo>(); break;
    default: return rc::UnknownDescriptorKind;
  }
  const ResultCode result = descriptor->Load(in);
  if (failed(result)) return result;
  // Handed out only after the descriptor's own Load has succeeded.
  loaded = std::move(descriptor);
  return rc::Ok;
}

}  // namespace bravik
