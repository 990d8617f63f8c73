/*
 * Grades content checks against a table of fixture files known to read wrongly. `knownFault` finds
 * an entry by exact image and path, and `expectSameContent` fails an unlisted mismatch, prints a
 * listed one and fails a listed file that now matches. With the table empty, every mismatch fails.
 */
#include "tests/cli/NtfsKnownFaults.h"

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace bravik::test {
namespace {

struct KnownFault {
  const char* image;
  const char* path;
  const char* fault;
};

// None at present: every file of the fixtures reads as icat and the manifests say.
const std::vector<KnownFault> kKnownFaults;

}  // namespace

const char* knownFault(const std::string& image, const std::string& path) {
  for (const auto& known : kKnownFaults) {
    if (image == known.image && path == known.path) return known.fault;
  }
  return nullptr;
}

void expectSameContent(const std::string& image, const std::string& path, bool same,
                       const std::string& detail) {
  const char* fault = knownFault(image, path);
  if (!fault) {
    EXPECT_TRUE(same) << detail;
    return;
  }
  EXPECT_FALSE(same) << path << " reads right now; take it off the known faults (" << fault << ")";
  if (!same) std::cout << "known fault, " << image << " " << path << ": " << fault << "\n";
}

}  // namespace bravik::test
