#pragma once
// The registry of the platform layer: a process-wide, thread-safe store of typed values in a tree
// of keys, addressed by backslash-separated paths whose first component names the predefined key
// ("HKEY_CURRENT_USER\Software\Ternwick\Bravik\Settings"). Key and value names are compared
// ignoring ASCII case. Results are Windows error numbers (0 success, 2 key or value not found,
// 87 a name or path that cannot be stored, 1016 the file could not be written; readers above it
// use 13 for a value whose size does not fit its type).
//
// The store lives in the text file "registry.reg" (see RegistryFile.h) in the folder named by the
// environment variable BRAVIK_CONFIG_DIR, else $XDG_CONFIG_HOME/Ternwick/Bravik, else
// ~/.config/Ternwick/Bravik. The file is read on first use; a damaged or unreadable file gives
// what could be read. Every change rewrites the whole file through a temporary file and a rename,
// so a crash leaves the old or the new file, never half of one. When the file cannot be written
// the change still holds in memory for this process and the operation reports 1016.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string_view>

#include "base/ResultCode.h"
#include "platform/RegistryTree.h"

namespace bravik::platform {

class RegistryStore {
 public:
  // Opens the key at `path`, creating it and every missing key above it.
  ResultCode createKey(std::string_view path);
  // Stores a value in an existing key, replacing any value of that name whatever its type.
  ResultCode setValue(std::string_view keyPath, std::string_view name, std::uint32_t type,
                      std::span<const std::uint8_t> data);
  ResultCode queryValue(std::string_view keyPath, std::string_view name, RegistryValue& out);
  ResultCode deleteValue(std::string_view keyPath, std::string_view name);
  // Deletes the key at `path` with everything below it.
  ResultCode deleteKeyTree(std::string_view path);

  // Forgets the memory state, finds the file again from the environment and reads it anew.
  // For tests: to switch to a fresh folder, and to see what was persisted.
  void reload();
  // Where the store is read from and written to.
  std::filesystem::path filePath();

 private:
  void loadLocked();
  ResultCode persistLocked();

  std::mutex mutex_;
  bool loaded_ = false;
  std::filesystem::path file_;
  RegistryNode root_;
};

// The process's registry.
RegistryStore& registryStore();

}  // namespace bravik::platform
