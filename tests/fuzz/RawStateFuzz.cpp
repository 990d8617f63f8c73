// Feeds arbitrary bytes to the raw-area analyser's state loader over a restored model. A state
// that loads must save to one that loads and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fs/raw/RawAnalyzer.h"
#include "tests/fs/FoundByTypeModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  test::FoundByTypeModel model;
  RawAnalyzer analyser;
  ArchiveReader in(data, size);
  if (failed(analyser.loadState(in, model.context))) return 0;
  analyser.clusterMarks()->test(0);

  ArchiveWriter first;
  if (failed(analyser.saveState(first))) std::abort();
  RawAnalyzer again;
  ArchiveReader reread(first.bytes());
  if (failed(again.loadState(reread, model.context)) || reread.remaining() != 0) std::abort();
  ArchiveWriter second;
  again.saveState(second);
  if (second.bytes() != first.bytes()) std::abort();
  return 0;
}
