/*
 * Loads the language-pack library and keeps its string lookup only when both expected entry points
 * exist and the reported interface version matches; loaded() is true exactly while that lookup is
 * held. text() and resourceText() return an empty string when nothing is loaded or the number has
 * no text, and loadOrExplain shows an error box through the prompter when loading fails.
 */
#include "services/ResourceLibrary.h"

#include "base/Prompter.h"
#include "langpack/langpack.h"

namespace bravik {

bool ResourceLibrary::load(const std::string& fileName) {
  // Cleared first so that a failed reload leaves loaded() false and text() empty.
  lookup_ = nullptr;
  if (!library_.load(fileName)) return false;
  auto version = reinterpret_cast<unsigned (*)()>(library_.symbol("LangpackInterfaceVersion"));
  auto lookup = reinterpret_cast<const char* (*)(unsigned)>(library_.symbol("LangpackString"));
  if (!version || !lookup || version() != LANGPACK_INTERFACE_VERSION) {
    library_.unload();
    return false;
  }
  lookup_ = lookup;
  return true;
}

void ResourceLibrary::unload() {
  lookup_ = nullptr;
  library_.unload();
}

std::string ResourceLibrary::text(std::uint32_t id) const {
  if (!lookup_) return {};
  const char* s = lookup_(id);
  return s ? std::string(s) : std::string();
}

ResourceLibrary& resources() {
  static ResourceLibrary library;
  return library;
}

std::string resourceText(std::uint32_t id) { return resources().text(id); }

bool ResourceLibrary::loadOrExplain(const std::string& fileName) {
  if (loaded() || load(fileName)) return true;
  prompter().messageBox(kResourceLibraryMissing, "Bravik", MessageIcon::Error, MessageButtons::Ok);
  return false;
}

}  // namespace bravik
