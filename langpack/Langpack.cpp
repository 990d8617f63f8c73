#include <algorithm>

#include "langpack/StringTable.h"
#include "langpack/langpack.h"

#define LANGPACK_EXPORT __attribute__((visibility("default")))

extern "C" LANGPACK_EXPORT unsigned LangpackInterfaceVersion(void) {
  return LANGPACK_INTERFACE_VERSION;
}

extern "C" LANGPACK_EXPORT const char* LangpackString(unsigned id) {
  const langpack::StringEntry* end = langpack::kStrings + langpack::kStringCount;
  const langpack::StringEntry* hit = std::lower_bound(
      langpack::kStrings, end, id,
      [](const langpack::StringEntry& e, unsigned wanted) { return e.id < wanted; });
  return (hit != end && hit->id == id) ? hit->text : "";
}
