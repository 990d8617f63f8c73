#pragma once
// Text built in a fixed buffer without allocating, locking or calling the C library's formatted
// output, so that it may be used in a signal handler. Text beyond the capacity is cut off; the
// buffer always holds a terminated string.
#include <cstddef>
#include <cstdint>

namespace bravik {

class SignalSafeText {
 public:
  SignalSafeText(char* buffer, std::size_t capacity);

  SignalSafeText& add(const char* text);
  SignalSafeText& add(char ch);
  // `digits` upper-case hexadecimal digits, with leading zeros (more when the value needs them).
  SignalSafeText& hex(std::uint64_t value, unsigned digits);
  SignalSafeText& decimal(std::uint64_t value);

  const char* text() const { return buffer_; }
  std::size_t size() const { return size_; }
  void clear();

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

}  // namespace bravik
