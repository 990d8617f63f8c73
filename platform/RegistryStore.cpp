/*
 * Keeps the registry as one tree in memory, loaded from a text file on first use and written back
 * whole after each change. Each public method takes the store's mutex and loads the file if
 * needed, then works on root_. Methods that change the tree call persistLocked, which formats the
 * whole tree and replaces the file through a temporary file and a rename. registryStore hands out
 * one process-wide instance.
 */
#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/HomeDirectory.h"
#include "platform/RegistryFile.h"

namespace bravik::platform {

namespace {

constexpr const char* kFileName = "registry.reg";
// Far above any real settings file; a larger file is read up to this size.
constexpr std::size_t kMaxFileSize = 64u << 20;

std::filesystem::path storeFolder() {
  // A non-empty override variable wins outright. Otherwise an absolute XDG_CONFIG_HOME is used,
  // falling back to the home directory's .config.
  if (const char* dir = std::getenv("BRAVIK_CONFIG_DIR"); dir && *dir) return dir;
  std::filesystem::path base;
  // XDG's base-directory rules ignore a relative XDG_CONFIG_HOME.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    base = xdg;
  else
    base = homeDirectory() / ".config";
  return base / "Ternwick" / "Bravik";
}

std::string readText(const std::filesystem::path& file) {
  std::string text;
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing or unreadable file gives empty text, so the store starts with an empty tree.
  if (fd < 0) return text;
  char buffer[65536];
  // Each read adds up to 65536 bytes, so the text can pass the limit before the loop stops; the
  // resize below cuts it back. A read error ends the loop like the end of the file.
  while (text.size() < kMaxFileSize) {
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (text.size() > kMaxFileSize) text.resize(kMaxFileSize);
  return text;
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // A write returning 0 or an error fails the whole save.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes `text` to a temporary file beside `file` and renames it over `file`.
bool replaceFile(const std::filesystem::path& file, const std::string& text) {
  const std::filesystem::path folder = file.parent_path();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // Example: registry.reg gives .registry.reg.XXXXXX in the same folder; mkostemp replaces the six
  // X with unique characters.
  std::string hidden = ".";
  hidden += file.filename().string();
  hidden += ".XXXXXX";
  std::string temp = (folder / hidden).string();
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The mode is set before any data is written, and fsync runs before the rename so the contents
  // are on disk before the name points at them.
  bool ok = fchmod(fd, 0600) == 0 && writeAll(fd, text) && fsync(fd) == 0;
  // The descriptor is closed even when an earlier step failed, and a failed close also fails the
  // save.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), file.c_str()) == 0;
  // On any failure the temporary file is removed and the existing file keeps its old contents.
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // Syncing the folder makes the rename itself durable. Its failure is ignored, since the new file
  // is already in place.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace

void RegistryStore::loadLocked() {
  // Cleared first so a reload replaces the tree instead of merging into it. The path is recomputed
  // on every load, so reload follows changed environment variables.
  root_.clear();
  file_ = storeFolder() / kFileName;
  // The count of skipped lines is discarded; damaged lines are simply absent from the tree.
  parseRegistryText(readText(file_), root_);
  loaded_ = true;
}

ResultCode RegistryStore::persistLocked() {
  // Either way the in-memory tree keeps the change; only the result code tells whether the file
  // matches it.
  return replaceFile(file_, formatRegistryText(root_)) ? rc::Ok : kRegIoFailed;
}

ResultCode RegistryStore::createKey(std::string_view path) {
  const std::vector<std::string_view> components = splitKeyPath(path);
  // An empty path is refused before the lock is taken or the file loaded.
  if (components.empty()) return kRegInvalidParameter;
  std::lock_guard guard(mutex_);
  if (!loaded_) loadLocked();
  RegistryNode* node = &root_;
  bool changed = false;
  for (const std::string_view part : components) {
    bool created = false;
    node = &node->addChild(part, created);
    // The file is written only if at least one component was new; an existing key returns Ok with
    // no write.
    changed = changed || created;
  }
  return changed ? persistLocked() : rc::Ok;
}

ResultCode RegistryStore::setValue(std::string_view keyPath, std::string_view name,
                                   std::uint32_t type, std::span<const std::uint8_t> data) {
  const std::vector<std::string_view> components = splitKeyPath(keyPath);
  if (components.empty() || !validValueName(name)) return kRegInvalidParameter;
  std::lock_guard guard(mutex_);
  if (!loaded_) loadLocked();
  RegistryNode* node = root_.find(components);
  if (!node) return kRegFileNotFound;
  RegistryValue value{type, std::vector<std::uint8_t>(data.begin(), data.end())};
  // An identical type and data return Ok without rewriting the file.
  if (const RegistryValue* old = node->value(name); old && *old == value) return rc::Ok;
  node->setValue(name, std::move(value));
  return persistLocked();
}

ResultCode RegistryStore::queryValue(std::string_view keyPath, std::string_view name,
                                     RegistryValue& out) {
  const std::vector<std::string_view> components = splitKeyPath(keyPath);
  if (components.empty()) return kRegInvalidParameter;
  std::lock_guard guard(mutex_);
  if (!loaded_) loadLocked();
  const RegistryNode* node = root_.find(components);
  const RegistryValue* value = node ? node->value(name) : nullptr;
  if (!value) return kRegFileNotFound;
  out = *value;
  return rc::Ok;
}

ResultCode RegistryStore::deleteValue(std::string_view keyPath, std::string_view name) {
  const std::vector<std::string_view> components = splitKeyPath(keyPath);
  if (components.empty()) return kRegInvalidParameter;
  std::lock_guard guard(mutex_);
  if (!loaded_) loadLocked();
  RegistryNode* node = root_.find(components);
  if (!node || !node->removeValue(name)) return kRegFileNotFound;
  return persistLocked();
}

ResultCode RegistryStore::deleteKeyTree(std::string_view path) {
  std::vector<std::string_view> components = splitKeyPath(path);
  if (components.empty()) return kRegInvalidParameter;
  std::lock_guard guard(mutex_);
  if (!loaded_) loadLocked();
  // The last component is removed from its parent together with its subtree. Example: "A\B\C"
  // looks up A\B and removes C.
  const std::string_view last = components.back();
  components.pop_back();
  RegistryNode* parent = root_.find(components);
  if (!parent || !parent->removeChild(last)) return kRegFileNotFound;
  return persistLocked();
}

void RegistryStore::reload() {
  std::lock_guard guard(mutex_);
  // Always rereads the file, replacing the whole tree with its current contents.
  loadLocked();
}

std::filesystem::path RegistryStore::filePath() {
  std::lock_guard guard(mutex_);
  if (!loaded_) loadLocked();
  return file_;
}

RegistryStore& registryStore() {
  // A function-local static, initialised once even when first called from several threads.
  static RegistryStore store;
  return store;
}

}  // namespace bravik::platform
