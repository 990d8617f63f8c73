// Feeds arbitrary bytes to the found-by-type record's loader over a restored model. A record
// that loads must save to one that loads and saves to the same bytes, and the collection must
// go on filing found files from the counters it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/fs/FoundByTypeModel.h"
#include "tests/support/NamingSignatureLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  test::FoundByTypeModel model;
  FoundByTypeCollection collection;
  ArchiveReader in(data, size);
  if (failed(collection.load(in, model.folders))) return 0;

  ArchiveWriter first;
  collection.save(first);
  FoundByTypeCollection again;
  ArchiveReader reread(first.bytes());
  if (failed(again.load(reread, model.folders)) || reread.remaining() != 0) std::abort();
  ArchiveWriter second;
  again.save(second);
  if (second.bytes() != first.bytes()) std::abort();

  const test::NamingSignatureLibrary library;
  RunList runs;
  runs.add(1, 8);
  for (std::int32_t type : {test::NamingSignatureLibrary::kJpeg, test::NamingSignatureLibrary::kZip})
    if (failed(collection.addFoundFile(library, type, runs, 4096, model.context, kTreeLast))) std::abort();
  return 0;
}
