#pragma once
// The test the partition search puts a sector that starts with "FILE" to: whether it is the MFT's
// own file record, and what that record tells about its volume. The NTFS analyser knows how to
// read a file record; it installs the test at start (as it installs the admission probe). Until
// then no sector is taken for the MFT's record.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace bravik {

// What the MFT's own record says; each value is 0 when it cannot be told.
struct MftRecordFacts {
  bool recognised = false;
  std::uint32_t bytesPerSector = 0;
  std::uint32_t bytesPerCluster = 0;
  std::uint64_t mftCluster = 0;  // the MFT's first cluster
};

// Looks at the record at `record`, of which `available` bytes were read, on a disk whose
// sectors hold `diskSectorSize` bytes.
using MftRecordTest = std::function<MftRecordFacts(const std::uint8_t* record, std::size_t available,
                                                   std::uint32_t diskSectorSize)>;

// The installed test (one that recognises nothing when none was installed).
const MftRecordTest& mftRecordTest();
// Installs `test`; an empty function restores the default. Set it at start, before a search.
void setMftRecordTest(MftRecordTest test);

}  // namespace bravik
