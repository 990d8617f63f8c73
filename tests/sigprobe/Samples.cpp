/*
 * Test helpers that unpack gzipped sample files, find a type's record in gTypes, and run that
 * type's processor or check over in-memory bytes. They also build variant buffers by appending
 * noise or cutting a buffer short. Lookup failures are reported with ADD_FAILURE, so the test goes
 * on.
 */
#include "tests/sigprobe/Samples.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>

#include "sigprobe/MemoryScan.h"
#include "sigprobe/TypeTable.h"

namespace sigprobe::test {

Bytes sample(const std::string& name) {
  const std::string path = std::string(BRAVIK_TEST_DATA_DIR) + "/signatures/" + name + ".gz";
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) {
    ADD_FAILURE() << "no sample " << path;
    return {};
  }
  Bytes bytes;
  std::uint8_t piece[65536];
  int got = 0;
  while ((got = gzread(in, piece, sizeof piece)) > 0) bytes.insert(bytes.end(), piece, piece + got);
  gzclose(in);
  if (got < 0) ADD_FAILURE() << "damaged sample " << path;
  return bytes;
}

const TypeInfo& typeInfo(std::int32_t typeId) {
  for (const TypeInfo& t : gTypes)
    if (t.typeId == typeId) return t;
  ADD_FAILURE() << "no type " << typeId;
  // The first record is a fallback so callers can go on after the failure is recorded.
  return gTypes[0];
}

Outcome process(std::int32_t typeId, const Bytes& bytes) {
  const TypeInfo& type = typeInfo(typeId);
  Outcome outcome;
  if (!type.processor) return outcome;
  MemoryScanReader reader(bytes.data(), bytes.size());
  MemoryScanResult result(typeId);
  // A processor that returns true but adds no ranges still counts as not found.
  outcome.found = type.processor(&reader, &result) && result.size() > 0;
  outcome.size = result.size();
  outcome.sectors = result.ranges();
  return outcome;
}

bool check(std::int32_t typeId, const Bytes& bytes, std::uint32_t clusterSize,
           std::uint32_t* startOffset) {
  const TypeInfo& type = typeInfo(typeId);
  // If the check never writes an offset, startOffset receives 0xFFFFFFFF.
  std::uint32_t offset = 0xFFFFFFFF;
  // For example, 10000 bytes with clusterSize 4096 pass only 4096 bytes; 100 bytes pass all 100.
  const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), clusterSize));
  const bool accepted = type.check(bytes.data(), length, &offset);
  if (startOffset) *startOffset = offset;
  return accepted;
}

std::vector<std::int32_t> acceptingTypes(const Bytes& bytes, std::uint32_t clusterSize) {
  std::vector<std::int32_t> types;
  for (const TypeInfo& t : gTypes)
    if (check(t.typeId, bytes, clusterSize)) types.push_back(t.typeId);
  return types;
}

Bytes withNoise(Bytes bytes, std::size_t count, std::uint32_t seed) {
  // A fixed seed gives the same noise on every run, so tests repeat exactly.
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
  return bytes;
}

Bytes truncated(const Bytes& bytes, std::size_t count) {
  // If count is past the end, the whole buffer is copied.
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

}  // namespace sigprobe::test
