#pragma once
// The in-memory form of the registry: a tree of keys, each with named, typed values. Key and
// value names are found ignoring ASCII case, as Windows does, and keep the spelling they were
// first created with. No locking and no I/O here: RegistryStore adds both.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::platform {

// Value types, with their Windows numbers. Other numbers are kept and saved as they are.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegQword = 11;

// Limits of the Windows registry, enforced for keys created by the program and for keys read
// from the file alike.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;
inline constexpr std::size_t kMaxKeyDepth = 512;

struct RegistryValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  bool operator==(const RegistryValue&) const = default;
};

// ASCII-only case folding: names are UTF-8 and bytes above 0x7F compare exactly.
std::string foldCase(std::string_view name);

// The components of a backslash-separated key path; empty components are skipped, so
// "A\\B\" names the same key as "A\B". Empty result when the path names no key, is too
// deep, or has a component that is too long or holds a line break or a zero byte.
std::vector<std::string_view> splitKeyPath(std::string_view path);

// True when `name` can be stored as a value name: short enough, without line breaks or zero bytes.
bool validValueName(std::string_view name);

class RegistryNode {
 public:
  struct NamedValue {
    std::string name;
    RegistryValue value;
  };
  using Children = std::map<std::string, std::unique_ptr<RegistryNode>>;  // by folded name
  using Values = std::map<std::string, NamedValue>;                       // by folded name

  explicit RegistryNode(std::string name = {}) : name_(std::move(name)) {}
  RegistryNode(const RegistryNode&) = delete;
  RegistryNode& operator=(const RegistryNode&) = delete;

  const std::string& name() const { return name_; }
  const Children& children() const { return children_; }
  const Values& values() const { return values_; }

  RegistryNode* child(std::string_view name) const;
  // The child called `name`, created when missing; `created` tells which.
  RegistryNode& addChild(std::string_view name, bool& created);
  bool removeChild(std::string_view name);

  const RegistryValue* value(std::string_view name) const;
  void setValue(std::string_view name, RegistryValue value);
  bool removeValue(std::string_view name);

  // The key at `components` below this one, or nullptr.
  RegistryNode* find(const std::vector<std::string_view>& components);
  void clear();

  // Same names (exact spelling), values and subkeys throughout.
  bool sameAs(const RegistryNode& other) const;

 private:
  std::string name_;
  Values values_;
  Children children_;
};

}  // namespace bravik::platform
