#pragma once
// printf-style formatting of the numbered texts with typed arguments. The format comes from the
// resource library, so it is checked against the arguments instead of trusted: a conversion with
// no argument left prints nothing, and an argument of another kind is converted, never
// reinterpreted. Understands flags, width, precision, the length prefixes h, l, ll, I64, and the
// conversions d i u x X o c s f e g %.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace bravik {

class FormatArg {
 public:
  FormatArg(int v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(long v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(long long v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(unsigned v) : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(unsigned long v) : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(unsigned long long v) : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(double v) : value_(v) {}
  FormatArg(char v) : value_(v) {}
  FormatArg(const char* v) : value_(std::string(v ? v : "")) {}
  FormatArg(std::string v) : value_(std::move(v)) {}
  FormatArg(std::string_view v) : value_(std::string(v)) {}

  using Value = std::variant<std::int64_t, std::uint64_t, double, char, std::string>;
  const Value& value() const { return value_; }

 private:
  Value value_;
};

std::string formatText(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace bravik
