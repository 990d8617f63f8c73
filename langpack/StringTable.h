#pragma once
// The table of numbered texts inside the resource library, sorted by number.
#include <cstddef>

namespace langpack {

struct StringEntry {
  unsigned id;
  const char* text;
};

extern const StringEntry kStrings[];
extern const std::size_t kStringCount;

}  // namespace langpack
