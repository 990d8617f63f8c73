#pragma once
// Helpers of the signature library's tests: the sample files under tests/data/signatures, and
// a type's check and processor run over bytes as the host runs them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sigprobe/SigProbe.h"

namespace sigprobe::test {

using Bytes = std::vector<std::uint8_t>;

// tests/data/signatures/NAME.gz, unpacked; an empty buffer (and a test failure) when missing.
Bytes sample(const std::string& name);

// The type table's record of `typeId`; fails the test when there is none.
const TypeInfo& typeInfo(std::int32_t typeId);

// What a processor made of a file.
struct Outcome {
  bool found = false;
  std::uint64_t size = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> sectors;  // ranges handed to the result
};

// The type's processor over `bytes` through the in-memory reader (512-byte sectors).
Outcome process(std::int32_t typeId, const Bytes& bytes);
// The type's check on the first `clusterSize` bytes (all of them when fewer); the start offset
// it set goes to `startOffset` when given.
bool check(std::int32_t typeId, const Bytes& bytes, std::uint32_t clusterSize = 4096,
           std::uint32_t* startOffset = nullptr);
// Every type whose check accepts the first `clusterSize` bytes, in table order.
std::vector<std::int32_t> acceptingTypes(const Bytes& bytes, std::uint32_t clusterSize = 4096);

// `bytes` followed by `count` pseudo-random bytes (fixed seed).
Bytes withNoise(Bytes bytes, std::size_t count, std::uint32_t seed = 1);
// The first `count` bytes of `bytes`.
Bytes truncated(const Bytes& bytes, std::size_t count);

}  // namespace sigprobe::test
