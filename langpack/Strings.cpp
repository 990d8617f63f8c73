#include "langpack/StringTable.h"

namespace langpack {

// Sorted by number; LangpackString searches it by bisection.
const StringEntry kStrings[] = {
    {61217, "Bravik"},
};
const std::size_t kStringCount = sizeof(kStrings) / sizeof(kStrings[0]);

}  // namespace langpack
