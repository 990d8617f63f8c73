/*
 * Holds the key tree's name rules and node operations. Names are folded to ASCII lower case to
 * form the map keys, while each node and value keeps the spelling it was first given. splitKeyPath
 * and validValueName decide which names may enter the tree, and child, addChild and find walk it
 * by folded component.
 */
#include "platform/RegistryTree.h"

namespace bravik::platform {

std::string foldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

namespace {
bool hasForbiddenByte(std::string_view name) {
  // The length 3 makes the zero byte part of the set; a plain literal would end before it.
  return name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}
}  // namespace

std::vector<std::string_view> splitKeyPath(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  // `<=` lets a path ending in a backslash run once more with an empty part, which is skipped; the
  // empty path yields no component and so an empty result.
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty()) {
      // The depth test comes before the push, so at most 512 components pass and a 513th empties
      // the whole result.
      if (part.size() > kMaxKeyNameLength || hasForbiddenByte(part) ||
          components.size() == kMaxKeyDepth)
        return {};
      components.push_back(part);
    }
    start = end + 1;
  }
  return components;
}

bool validValueName(std::string_view name) {
  return name.size() <= kMaxValueNameLength && !hasForbiddenByte(name);
}

RegistryNode* RegistryNode::child(std::string_view name) const {
  const auto it = children_.find(foldCase(name));
  return it == children_.end() ? nullptr : it->second.get();
}

RegistryNode& RegistryNode::addChild(std::string_view name, bool& created) {
  // operator[] inserts a null slot for a new name and only then is a node made, so an existing
  // child keeps its first spelling.
  auto& slot = children_[foldCase(name)];
  created = !slot;
  if (!slot) slot = std::make_unique<RegistryNode>(std::string(name));
  return *slot;
}

bool RegistryNode::removeChild(std::string_view name) {
  return children_.erase(foldCase(name)) > 0;
}

const RegistryValue* RegistryNode::value(std::string_view name) const {
  const auto it = values_.find(foldCase(name));
  return it == values_.end() ? nullptr : &it->second.value;
}

void RegistryNode::setValue(std::string_view name, RegistryValue value) {
  // try_emplace leaves an existing entry in place, so its name keeps its first spelling while the
  // value, of any type, is replaced.
  const auto [it, inserted] =
      values_.try_emplace(foldCase(name), NamedValue{std::string(name), {}});
  it->second.value = std::move(value);
}

bool RegistryNode::removeValue(std::string_view name) { return values_.erase(foldCase(name)) > 0; }

RegistryNode* RegistryNode::find(const std::vector<std::string_view>& components) {
  RegistryNode* node = this;
  for (const std::string_view part : components) {
    node = node->child(part);
    if (!node) return nullptr;
  }
  return node;
}

void RegistryNode::clear() {
  values_.clear();
  children_.clear();
}

bool RegistryNode::sameAs(const RegistryNode& other) const {
  if (name_ != other.name_ || values_.size() != other.values_.size() ||
      children_.size() != other.children_.size())
    return false;
  // Equal sizes and both maps being ordered by folded name let the two sides be walked in step.
  for (auto a = values_.begin(), b = other.values_.begin(); a != values_.end(); ++a, ++b)
    if (a->first != b->first || a->second.name != b->second.name ||
        a->second.value != b->second.value)
      return false;
  for (auto a = children_.begin(), b = other.children_.begin(); a != children_.end(); ++a, ++b)
    if (a->first != b->first || !a->second->sameAs(*b->second)) return false;
  return true;
}

}  // namespace bravik::platform
