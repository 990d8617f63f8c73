// The eight exports of libsigprobe.so.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "sigprobe/DisplayNames.h"
#include "sigprobe/TypeTable.h"

#define SIGPROBE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace sigprobe;

namespace {

// True when `extension` equals the entry's text over the entry's stored length, its terminating
// zero included, ignoring case: the whole extension must match.
bool sameExtension(const char* extension, const ExtensionEntry& entry) {
  // Compares at most entry.length bytes and stops early once both texts end together: entry "jpg"
  // with length 4 and extension "JPG" end together at i = 3, so they match, while "jpgx" fails at
  // i = 3 on 'x' against zero.
  for (std::uint32_t i = 0; i < entry.length; ++i) {
    const auto a = static_cast<unsigned char>(extension[i]);
    const auto b = static_cast<unsigned char>(entry.text[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
    if (a == 0) return true;
  }
  return true;
}

bool matchesAnyExtension(const char* extension, const ExtensionEntry* list) {
  // The list ends at the first entry with a zero length or a null text.
  for (const ExtensionEntry* e = list; e->length != 0 && e->text != nullptr; ++e)
    if (sameExtension(extension, *e)) return true;
  return false;
}

}  // namespace

SIGPROBE_EXPORT std::uint32_t GetDllVersion(void) { return kInterfaceVersion; }

// Names are loaded before the table is handed out, so callers never see bare string numbers.
SIGPROBE_EXPORT std::int32_t GetSupTypes(TypeInfo** table) {
  loadDisplayNames();
  if (table) *table = gTypes;
  return kTypeCount;
}

SIGPROBE_EXPORT std::int32_t GetTypesTree(TreeLink** links) {
  if (links) *links = gTreeLinks;
  return kTreeLinkCount;
}

// Returns the first folder with that id, or null when none has it.
SIGPROBE_EXPORT FolderInfo* GetFolderInfoByID(std::uint32_t folderId) {
  loadDisplayNames();
  for (FolderInfo& f : gFolders)
    if (f.folderId == folderId) return &f;
  return nullptr;
}

SIGPROBE_EXPORT bool IsEnabled(std::int32_t) { return true; }

// When there is no match, the result is 0 and *typeIds is null. Otherwise the caller owns the
// malloc'd array and must pass it to ReleaseProcessors.
SIGPROBE_EXPORT std::int32_t GetProcessors(const char* extension, std::int32_t** typeIds) {
  loadDisplayNames();
  if (!typeIds) return 0;
  *typeIds = nullptr;
  if (!extension) return 0;
  // Each type adds at most one id, so kTypeCount bounds the count.
  std::int32_t ids[kTypeCount];
  std::int32_t count = 0;
  for (const TypeInfo& t : gTypes) {
    if (!IsEnabled(t.typeId) || !t.extensions) continue;
    if (matchesAnyExtension(extension, t.extensions)) ids[count++] = t.typeId;
  }
  if (count == 0) return 0;
  auto* array = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * count));
  if (!array) return 0;
  std::memcpy(array, ids, sizeof(std::int32_t) * count);
  *typeIds = array;
  return count;
}

SIGPROBE_EXPORT void ReleaseProcessors(std::int32_t* typeIds) { std::free(typeIds); }

// Runs the processor of the first type carrying typeId. An unknown id or a type without a
// processor gives false.
SIGPROBE_EXPORT bool SearchFile(std::int32_t typeId, ScanReader* reader, ScanResult* result) {
  loadDisplayNames();
  if (!reader || !result) return false;
  for (const TypeInfo& t : gTypes)
    if (t.typeId == typeId) return t.processor ? t.processor(reader, result) : false;
  return false;
}
