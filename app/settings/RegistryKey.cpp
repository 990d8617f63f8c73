/*
 * Keeps the paths of three nested open keys and forwards every value transfer to
 * platform::registryStore() with the section path. Typed reads go through readTyped, which checks
 * type and size before handing over bytes. Writes go through write, and integers are encoded
 * little-endian first. Every entry point takes the recursive mutex, so opens and closes can call
 * the lower close functions while already holding it.
 */
#include "app/settings/RegistryKey.h"

#include <algorithm>
#include <array>

#include "platform/RegistryStore.h"

namespace bravik {

namespace {

// Tried in this order by find_if; the first entry that is a case-insensitive prefix of the path
// wins.
constexpr std::array<std::string_view, 5> kPredefinedKeys = {
    "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG",
    "HKEY_USERS"};

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         platform::foldCase(text.substr(0, prefix.size())) == platform::foldCase(prefix);
}

// An empty name gives the parent path, which is how an empty level-one or section name opens the
// key above it.
std::string childPath(const std::string& parent, std::string_view name) {
  return name.empty() ? parent : parent + '\\' + std::string(name);
}

// Byte i holds bits 8i to 8i+7, so the 32-bit value 0x12345678 becomes 78 56 34 12.
template <typename T>
std::array<std::uint8_t, sizeof(T)> littleEndian(T value) {
  std::array<std::uint8_t, sizeof(T)> bytes{};
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

template <typename T>
T fromLittleEndian(const std::vector<std::uint8_t>& bytes) {
  T value = 0;
  // Each byte is widened to T before the shift, so for a 64-bit value the shifts up to 56 keep
  // their bits. readTyped's size check ensures there are at least sizeof(T) bytes.
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes[i]) << (8 * i);
  return value;
}

}  // namespace

ResultCode RegistryKey::openRoot(std::string_view path) {
  std::lock_guard guard(mutex_);
  // Everything is closed first, so a failed open leaves no level open rather than the previous
  // root.
  closeRoot();
  const auto hive =
      std::find_if(kPredefinedKeys.begin(), kPredefinedKeys.end(),
                   [&](std::string_view k) { return startsWithIgnoringCase(path, k); });
  if (hive == kPredefinedKeys.end()) return rc::KeyNotOpen;
  const std::size_t slash = path.find('\\');
  // The stored path uses the table's spelling of the hive, so "hkey_current_user\Software\X"
  // becomes "HKEY_CURRENT_USER\Software\X".
  const std::string full =
      childPath(std::string(*hive), slash == std::string_view::npos ? "" : path.substr(slash + 1));
  const ResultCode result = platform::registryStore().createKey(full);
  if (failed(result)) return result;
  rootPath_ = full;
  rootOpen_ = true;
  return rc::Ok;
}

ResultCode RegistryKey::openLevelOne(std::string_view name) {
  std::lock_guard guard(mutex_);
  // The backslash is stripped before the name comparison, so "\GUI" and "GUI" count as the same
  // open key.
  if (!name.empty() && name.front() == '\\') name.remove_prefix(1);
  if (!rootOpen_) return rc::KeyNotOpen;
  // Returning here keeps any open section below intact; only a different name closes it.
  if (levelOneOpen_ && name == levelOneName_) return rc::Ok;
  closeLevelOne();
  const std::string full = childPath(rootPath_, name);
  const ResultCode result = platform::registryStore().createKey(full);
  if (failed(result)) return result;
  levelOnePath_ = full;
  levelOneName_ = name;
  levelOneOpen_ = true;
  return rc::Ok;
}

ResultCode RegistryKey::openSection(std::string_view name) {
  std::lock_guard guard(mutex_);
  if (!levelOneOpen_) return rc::KeyNotOpen;
  if (sectionOpen_ && name == sectionName_) return rc::Ok;
  closeSection();
  const std::string full = childPath(levelOnePath_, name);
  const ResultCode result = platform::registryStore().createKey(full);
  if (failed(result)) return result;
  sectionPath_ = full;
  sectionName_ = name;
  sectionOpen_ = true;
  return rc::Ok;
}

// The close functions nest: closeRoot closes level one, which closes the section, while each holds
// the lock. This is why the mutex must be recursive.
void RegistryKey::closeRoot() {
  std::lock_guard guard(mutex_);
  closeLevelOne();
  rootOpen_ = false;
  rootPath_.clear();
}

void RegistryKey::closeLevelOne() {
  std::lock_guard guard(mutex_);
  closeSection();
  levelOneOpen_ = false;
  levelOnePath_.clear();
  levelOneName_.clear();
}

void RegistryKey::closeSection() {
  std::lock_guard guard(mutex_);
  sectionOpen_ = false;
  sectionPath_.clear();
  sectionName_.clear();
}

ResultCode RegistryKey::write(std::string_view name, std::uint32_t type,
                              std::span<const std::uint8_t> data) {
  std::lock_guard guard(mutex_);
  if (!sectionOpen_) return rc::KeyNotOpen;
  return platform::registryStore().setValue(sectionPath_, name, type, data);
}

ResultCode RegistryKey::readTyped(std::string_view name, std::uint32_t type, std::size_t size,
                                  std::vector<std::uint8_t>& data) {
  std::lock_guard guard(mutex_);
  if (!sectionOpen_) return rc::KeyNotOpen;
  platform::RegistryValue value;
  const ResultCode result = platform::registryStore().queryValue(sectionPath_, name, value);
  if (failed(result)) return result;
  // The type is checked before the size. A REG_SZ read as a dword fails with the wrong-type code,
  // while a REG_DWORD of 2 bytes fails with invalid data.
  if (value.type != type) return rc::WinInvalidDataType;
  if (size != 0 && value.data.size() != size) return kRegInvalidData;
  data = std::move(value.data);
  return rc::Ok;
}

ResultCode RegistryKey::writeBinary(std::string_view name, std::span<const std::uint8_t> data) {
  return write(name, platform::kRegBinary, data);
}

ResultCode RegistryKey::writeString(std::string_view name, std::string_view text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return write(name, platform::kRegSz, bytes);
}

ResultCode RegistryKey::writeQword(std::string_view name, std::uint64_t value) {
  return write(name, platform::kRegQword, littleEndian(value));
}

ResultCode RegistryKey::writeDword(std::string_view name, std::uint32_t value) {
  return write(name, platform::kRegDword, littleEndian(value));
}

ResultCode RegistryKey::writeBool(std::string_view name, bool value) {
  return writeDword(name, value ? 1 : 0);
}

// Negative values go out as their two's-complement pattern, e.g. -1 as 0xFFFFFFFF, and readInt
// casts them back to -1.
ResultCode RegistryKey::writeInt(std::string_view name, std::int32_t value) {
  return writeDword(name, static_cast<std::uint32_t>(value));
}

ResultCode RegistryKey::readBinary(std::string_view name, std::vector<std::uint8_t>& data) {
  std::lock_guard guard(mutex_);
  if (!sectionOpen_) return rc::KeyNotOpen;
  platform::RegistryValue value;
  const ResultCode result = platform::registryStore().queryValue(sectionPath_, name, value);
  if (succeeded(result)) data = std::move(value.data);
  return result;
}

ResultCode RegistryKey::readBinary(std::string_view name, std::span<std::uint8_t> buffer,
                                   std::uint32_t& storedSize) {
  std::vector<std::uint8_t> data;
  const ResultCode result = readBinary(name, data);
  if (failed(result)) return result;
  // A 300-byte value read into a 256-byte buffer copies 256 bytes and reports 300, so the caller
  // can tell the copy was cut short.
  std::copy_n(data.begin(), std::min(data.size(), buffer.size()), buffer.begin());
  storedSize = static_cast<std::uint32_t>(data.size());
  return rc::Ok;
}

ResultCode RegistryKey::readString(std::string_view name, std::string& text) {
  std::vector<std::uint8_t> data;
  const ResultCode result = readTyped(name, platform::kRegSz, 0, data);
  if (failed(result)) return result;
  // The text ends at the first zero, or at the end of the data when the stored value has no
  // terminator.
  const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
  text.assign(data.begin(), end);
  return rc::Ok;
}

ResultCode RegistryKey::readQword(std::string_view name, std::uint64_t& value) {
  std::vector<std::uint8_t> data;
  const ResultCode result = readTyped(name, platform::kRegQword, 8, data);
  if (succeeded(result)) value = fromLittleEndian<std::uint64_t>(data);
  return result;
}

ResultCode RegistryKey::readDword(std::string_view name, std::uint32_t& value) {
  std::vector<std::uint8_t> data;
  const ResultCode result = readTyped(name, platform::kRegDword, 4, data);
  if (succeeded(result)) value = fromLittleEndian<std::uint32_t>(data);
  return result;
}

ResultCode RegistryKey::readBool(std::string_view name, bool& value) {
  std::uint32_t raw = 0;
  const ResultCode result = readDword(name, raw);
  if (succeeded(result)) value = raw != 0;
  return result;
}

ResultCode RegistryKey::readInt(std::string_view name, std::int32_t& value) {
  std::uint32_t raw = 0;
  const ResultCode result = readDword(name, raw);
  if (succeeded(result)) value = static_cast<std::int32_t>(raw);
  return result;
}

ResultCode RegistryKey::deleteSubkeyTree(std::string_view name) {
  std::lock_guard guard(mutex_);
  if (!sectionOpen_) return rc::KeyNotOpen;
  // Without this check childPath would yield the section's own path, and the whole section key
  // would be deleted.
  if (name.empty()) return kRegInvalidParameter;
  return platform::registryStore().deleteKeyTree(childPath(sectionPath_, name));
}

ResultCode RegistryKey::deleteValue(std::string_view name) {
  std::lock_guard guard(mutex_);
  if (!sectionOpen_) return rc::KeyNotOpen;
  return platform::registryStore().deleteValue(sectionPath_, name);
}

}  // namespace bravik
