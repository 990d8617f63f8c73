// Feeds arbitrary bytes to the INFO2 readers as an index file (header, then 800-byte records)
// and as clusters of the search of free clusters. Paths must come out as valid UTF-8 of at most
// 1023 bytes, former names without a separator.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fs/recycle/Info2Record.h"
#include "fs/recycle/RecycleNames.h"
#include "fs/recycle/RecycleRecordSearch.h"
#include "tests/support/Utf8Check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik::recycle;
  std::uint32_t recordSize = 0;
  bravik::ResultCode header = checkInfo2Header(data, size, recordSize);
  if (header == bravik::rc::Ok && recordSize != kInfo2RecordBytes) std::abort();
  for (std::size_t at = kInfo2HeaderBytes; at + kInfo2RecordBytes <= size; at += kInfo2RecordBytes) {
    looksLikeInfo2Record(data + at);
    Info2Record record;
    if (!readInfo2Record(data + at, record)) continue;
    if (record.path.size() > 1023 || !bravik::test::wellFormedUtf8(record.path, 4)) std::abort();
    const std::string name = formerName(record.path);
    if (name.find_first_of("\\/") != std::string::npos) std::abort();
    binFileName(record.letter, record.number, name);
  }
  // The same bytes as clusters of each size the search takes.
  for (std::uint32_t clusterBytes : {1024u, 2048u, 4096u}) {
    RecycleRecordSearch search;
    if (!search.prepare(clusterBytes)) std::abort();
    std::vector<std::uint8_t> cluster(clusterBytes, 0);
    for (std::size_t at = 0; at < size; at += clusterBytes) {
      const std::size_t take = size - at < clusterBytes ? size - at : clusterBytes;
      std::fill(cluster.begin(), cluster.end(), 0);
      std::copy(data + at, data + at + take, cluster.begin());
      search.testCluster(cluster.data(), at / 512);
    }
  }
  return 0;
}
