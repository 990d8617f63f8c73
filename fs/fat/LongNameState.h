#pragma once
// The long name being assembled while a directory is read. Long-name entries come before their
// short entry, last part first, so their characters are put in front of what is held. The
// checksum of the sequence ties the parts to each other and to the short entry.
#include <cstdint>
#include <string>

namespace bravik {

class LongNameState {
 public:
  static constexpr std::size_t kCapacity = 1023;
  // When a part would make the name longer, only its last kKeep characters remain.
  static constexpr std::size_t kKeep = 1010;

  void clear() {
    count_ = 0;
    checksum_ = -1;
  }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // The checksum of the held sequence; -1 when none (never equal to an entry's).
  int checksum() const { return checksum_; }

  // Takes one long-name entry (32 bytes) as described at the top: its checksum, and its
  // characters (in groups, each without trailing 0x0000 and 0xFFFF) in front of the name.
  void prepend(const std::uint8_t* entry);
  // The held name in UTF-8.
  std::string toUtf8() const;
  // The first character, 0 when empty.
  char16_t first() const { return count_ ? chars_[kCapacity - count_] : 0; }

 private:
  void prependGroup(const std::uint8_t* at, std::size_t units);

  char16_t chars_[kCapacity] = {};  // the name fills the end
  std::size_t count_ = 0;
  int checksum_ = -1;
};

}  // namespace bravik
