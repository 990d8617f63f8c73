// Speed of the signature library's quick checks as a deep analysis runs them: every cluster goes
// through the check list of every searchable type, in the library's order, and every type that
// accepts it is asked for (detectNext until none is left). 1 GiB of 4 KiB clusters is examined,
// a third each of random bytes, zeros and text, and the figure printed is GB/s on one core.
//
//   signature_check_bench [GIB]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "fs/SignatureSearch.h"
#include "sigprobe/TypeTable.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kCluster = 4096;
constexpr std::size_t kPieceBytes = 64u << 20;  // examined again and again up to the total

bravik::CheckList searchChecks() {
  bravik::CheckList checks;
  for (const sigprobe::TypeInfo& type : sigprobe::gTypes) {
    if (!type.processor || !type.check) continue;
    const sigprobe::CheckFunction check = type.check;
    checks.push_back({static_cast<std::uint32_t>(type.typeId),
                      [check](const std::uint8_t* bytes, std::uint32_t length,
                              std::uint32_t& startOffset) {
                        return check(bytes, length, &startOffset);
                      }});
  }
  return checks;
}

std::vector<std::uint8_t> piece(int kind) {
  std::vector<std::uint8_t> bytes(kPieceBytes);
  std::mt19937_64 random(42);
  static const char kText[] =
      "Minutes of the meeting held on the fourth of March. Present: the board, the auditors "
      "and two guests. The accounts for the year were read, questioned and approved.\r\n";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (kind == 0) bytes[i] = static_cast<std::uint8_t>(random());
    else if (kind == 1) bytes[i] = 0;
    else bytes[i] = static_cast<std::uint8_t>(kText[i % (sizeof kText - 1)]);
  }
  return bytes;
}

// Examines `total` bytes of clusters taken from `bytes` over and over; the number of accepted
// candidates goes to `found`.
double examine(const bravik::CheckList& checks, const std::vector<std::uint8_t>& bytes,
               std::uint64_t total, std::uint64_t& found) {
  const auto start = Clock::now();
  std::uint64_t done = 0;
  while (done < total) {
    for (std::size_t at = 0; at + kCluster <= bytes.size() && done < total; at += kCluster) {
      std::uint32_t startOffset = 0;
      std::int32_t type = -1;
      while ((type = bravik::detectNext(checks, type, bytes.data() + at, kCluster, startOffset)) != -1)
        ++found;
      done += kCluster;
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const double gib = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (gib <= 0) {
    std::fprintf(stderr, "usage: signature_check_bench [GIB]\n");
    return 2;
  }
  const auto total = static_cast<std::uint64_t>(gib * (1ull << 30));
  const bravik::CheckList checks = searchChecks();
  const char* names[] = {"random", "zeros", "text"};
  double seconds = 0;
  std::uint64_t found = 0;
  std::printf("quick checks of %zu types over %.2f GiB of %u-byte clusters\n", checks.size(), gib,
              kCluster);
  for (int kind = 0; kind < 3; ++kind) {
    const std::vector<std::uint8_t> bytes = piece(kind);
    std::uint64_t accepted = 0;
    const double s = examine(checks, bytes, total / 3, accepted);
    seconds += s;
    found += accepted;
    std::printf("  %-7s %7.2f GB/s  %llu candidates\n", names[kind], (total / 3) / s / 1e9,
                static_cast<unsigned long long>(accepted));
  }
  std::printf("  all     %7.2f GB/s  (goal: 5 GB/s)  %llu candidates\n",
              (total / 3 * 3) / seconds / 1e9, static_cast<unsigned long long>(found));
  return 0;
}
