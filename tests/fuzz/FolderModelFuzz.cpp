// Feeds arbitrary bytes to the loaders of the found-files model as a session stores it: the
// folder map with its folders and files, and a data location on its own. A damaged session must
// give a result code; whatever loads must save again.
#include <cstddef>
#include <cstdint>

#include "fs/DataLocation.h"
#include "fs/FolderMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  {
    FolderMap folders;
    ArchiveReader in(data, size);
    folders.load(in);
    ArchiveWriter out;
    folders.save(out);
  }
  {
    DataLocation location;
    ArchiveReader in(data, size);
    if (succeeded(location.load(in))) {
      ArchiveWriter out;
      location.save(out);
      DataLocation copy = location;
    }
  }
  return 0;
}
