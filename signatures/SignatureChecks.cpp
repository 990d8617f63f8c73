// The check lists of the signature library: which types' quick checks a search runs, in the
// library's type order.
#include <algorithm>

#include "signatures/SignatureLibrary.h"

namespace bravik {

// The library's check reports the start offset through a pointer; the lambda copies the function
// pointer and passes the reference on as that pointer. Types without a check add nothing.
void SignatureLibrary::appendCheck(const sigprobe::TypeInfo& type, CheckList& checks) {
  const sigprobe::CheckFunction check = type.check;
  if (!check) return;
  checks.push_back({static_cast<std::uint32_t>(type.typeId),
                    [check](const std::uint8_t* bytes, std::uint32_t length,
                            std::uint32_t& startOffset) { return check(bytes, length, &startOffset); }});
}

bool SignatureLibrary::buildSearchChecks(const std::vector<std::uint32_t>& excluded,
                                         CheckList& checks) const {
  checks.clear();
  // checks is cleared first, so an unbound library leaves it empty.
  if (!isBound()) return false;
  for (const sigprobe::TypeInfo& type : types()) {
    // Types without a processor are left out, and so is every id in the excluded list, which is
    // scanned once for each type.
    if (!type.processor) continue;
    if (std::find(excluded.begin(), excluded.end(), static_cast<std::uint32_t>(type.typeId)) !=
        excluded.end())
      continue;
    appendCheck(type, checks);
  }
  return true;
}

bool SignatureLibrary::buildPartitionChecks(CheckList& checks) const {
  checks.clear();
  if (!isBound()) return false;
  for (const sigprobe::TypeInfo& type : types())
    if (type.partitionSearch != 0) appendCheck(type, checks);
  return true;
}

bool SignatureLibrary::buildChecksForExtension(const std::string& extension,
                                               CheckList& checks) const {
  checks.clear();
  if (!isBound() || !exports_.getProcessors || !exports_.releaseProcessors) return false;
  std::int32_t* ids = nullptr;
  // The id array comes from the library and goes back through releaseProcessors even when it is
  // null or count is 0; ids missing from the type table are skipped.
  const std::int32_t count = exports_.getProcessors(extension.c_str(), &ids);
  for (std::int32_t i = 0; ids && i < count; ++i)
    if (const sigprobe::TypeInfo* type = findType(ids[i])) appendCheck(*type, checks);
  exports_.releaseProcessors(ids);
  return true;
}

}  // namespace bravik
