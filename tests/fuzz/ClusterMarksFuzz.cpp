// Feeds arbitrary bytes to the cluster-marks loader. A record that loads must save to a record
// that loads again and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fs/ClusterMarks.h"
#include "io/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  ClusterMarks marks;
  ArchiveReader in(data, size);
  if (failed(marks.load(in))) return 0;
  marks.test(0);
  marks.test(0xFFFFFFFF);

  ArchiveWriter first;
  marks.save(first);
  ClusterMarks again;
  ArchiveReader reread(first.bytes());
  if (failed(again.load(reread))) std::abort();
  ArchiveWriter second;
  again.save(second);
  if (second.bytes() != first.bytes()) std::abort();
  return 0;
}
