// Feeds arbitrary bytes to the stored-record readers: the descriptor wrapper of sessions and
// the partition record with its older versions.
#include <cstddef>
#include <cstdint>

#include "io/Archive.h"
#include "partitions/DescriptorArchive.h"
#include "partitions/PartitionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  {
    ArchiveReader in(data, size);
    Ref<SourceInfo> loaded;
    if (succeeded(loadDescriptor(in, loaded)) && loaded) {
      ArchiveWriter out;
      saveDescriptor(out, loaded.get());
      loaded->DisplayName();
    }
  }
  {
    ArchiveReader in(data, size);
    auto partition = makeRef<PartitionInfo>();
    partition->Load(in);
    std::string text;
    while (in.str(text)) {
    }
  }
  return 0;
}
