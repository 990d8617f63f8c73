// Feeds arbitrary bytes to the reader of $Recycle.Bin index files ($I, both versions). A file
// that reads must give a path of valid length and a former name without a separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fs/recycle/RecycleIndexFile.h"
#include "fs/recycle/RecycleNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik::recycle;
  RecycleIndex index;
  const bravik::ResultCode code = readRecycleIndex(data, size, index);
  if (bravik::failed(code)) {
    if (code != bravik::kShortRecycleIndex && code != bravik::kRecycleNameBeyondFile) std::abort();
    return 0;
  }
  // At most three UTF-8 bytes for each UTF-16 unit the file holds after its header.
  if (index.path.size() > 3 * (size / 2)) std::abort();
  if (formerName(index.path).find_first_of("\\/") != std::string::npos) std::abort();
  return 0;
}
