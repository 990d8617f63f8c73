#pragma once
// The manifest beside a recycle-bin fixture (tools/make-recycle-fixtures): one line per entry,
// "STATE  MD5  PATH" with two spaces between the fields.
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Fixtures.h"

namespace bravik::test {

struct RecycleManifestLine {
  std::string state;  // listed, search, absent
  std::string md5;
  std::string path;   // below the recycle-bin folder
};

inline std::vector<RecycleManifestLine> readRecycleManifest(const std::string& fixture) {
  std::vector<RecycleManifestLine> out;
  std::ifstream in(dataDir() / (fixture + ".manifest"));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t a = line.find("  ");
    const std::size_t b = line.find("  ", a + 2);
    if (a == std::string::npos || b == std::string::npos) continue;
    out.push_back({line.substr(0, a), line.substr(a + 2, b - a - 2), line.substr(b + 2)});
  }
  return out;
}

}  // namespace bravik::test
