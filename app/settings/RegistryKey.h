#pragma once
// Access to one branch of the registry with three levels of open key: the root (for example
// "HKEY_CURRENT_USER\Software\Ternwick\Bravik"), a level-one key below it ("\Settings", "\GUI")
// and a section key below that ("Options"). Every value operation works on the current section
// key. Opening creates missing keys, so reading creates them too. Opening the name that is open
// already does nothing; opening another name, or closing a level, closes the levels below it.
//
// Results: 0 success, 0x85670001 when the needed key is not open or the root path names no
// predefined key, otherwise the registry's own error number (2 value not found, 1804 a value of
// the wrong type). A failed read leaves its target unchanged.
//
// Each operation is atomic on its own. The settings stores share one RegistryKey and hold its
// lock (recursive) across a whole sequence of opens and transfers.
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ResultCode.h"

namespace bravik {

class RegistryKey {
 public:
  // `path` begins with "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT",
  // "HKEY_CURRENT_CONFIG" or "HKEY_USERS" (tried as prefixes in that order, ignoring case); what
  // follows the first backslash is the key below it.
  ResultCode openRoot(std::string_view path);
  // A leading backslash is skipped; an empty name is the root itself.
  ResultCode openLevelOne(std::string_view name);
  // An empty name is the level-one key itself.
  ResultCode openSection(std::string_view name);
  void closeRoot();
  void closeLevelOne();
  void closeSection();

  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

  ResultCode writeBinary(std::string_view name, std::span<const std::uint8_t> data);
  // REG_SZ with its terminating zero.
  ResultCode writeString(std::string_view name, std::string_view text);
  ResultCode writeQword(std::string_view name, std::uint64_t value);
  ResultCode writeDword(std::string_view name, std::uint32_t value);
  // REG_DWORD 0 or 1.
  ResultCode writeBool(std::string_view name, bool value);
  ResultCode writeInt(std::string_view name, std::int32_t value);
  // Reads a value of any type as its bytes.
  ResultCode readBinary(std::string_view name, std::vector<std::uint8_t>& data);
  // Copies at most buffer.size() bytes of a value of any type and reports its whole size.
  ResultCode readBinary(std::string_view name, std::span<std::uint8_t> buffer,
                        std::uint32_t& storedSize);
  // REG_SZ only; the text ends at the first zero byte.
  ResultCode readString(std::string_view name, std::string& text);
  // REG_QWORD only (8 bytes; another size gives 13, invalid data).
  ResultCode readQword(std::string_view name, std::uint64_t& value);
  // REG_DWORD only (4 bytes; another size gives 13, invalid data).
  ResultCode readDword(std::string_view name, std::uint32_t& value);
  // A REG_DWORD; any value other than 0 is true.
  ResultCode readBool(std::string_view name, bool& value);
  ResultCode readInt(std::string_view name, std::int32_t& value);
  // Deletes the subkey `name` of the section key with everything below it.
  ResultCode deleteSubkeyTree(std::string_view name);
  ResultCode deleteValue(std::string_view name);

 private:
  ResultCode write(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data);
  // The bytes of a value of `type` that are exactly `size` long (any size when 0).
  ResultCode readTyped(std::string_view name, std::uint32_t type, std::size_t size,
                       std::vector<std::uint8_t>& data);

  std::recursive_mutex mutex_;
  // Full paths of the open keys; each level is open when its flag is set.
  std::string rootPath_, levelOnePath_, sectionPath_;
  std::string levelOneName_, sectionName_;
  bool rootOpen_ = false, levelOneOpen_ = false, sectionOpen_ = false;
};

}  // namespace bravik
