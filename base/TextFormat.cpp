/*
 * Walks the format once, copying plain text, and for each recognised conversion rebuilds a printf
 * conversion from the checked flags, width and precision. The next argument in order is then
 * converted to the type that conversion needs before it reaches snprintf. Length prefixes in the
 * format are dropped and integer conversions get their own ll, so the value passed always matches
 * the conversion. Arguments left over are ignored, and a conversion with no argument left is
 * consumed and prints nothing.
 */
#include "base/TextFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace bravik {

namespace {

// Unsigned values are cast to signed, doubles truncate toward zero, chars count as unsigned bytes,
// and a string gives 0.
std::int64_t asSigned(const FormatArg::Value& v) {
  if (auto p = std::get_if<std::int64_t>(&v)) return *p;
  if (auto p = std::get_if<std::uint64_t>(&v)) return static_cast<std::int64_t>(*p);
  if (auto p = std::get_if<double>(&v)) return static_cast<std::int64_t>(*p);
  if (auto p = std::get_if<char>(&v)) return static_cast<unsigned char>(*p);
  return 0;
}

// Doubles and unsigned values convert directly, so large unsigned values keep their magnitude.
double asDouble(const FormatArg::Value& v) {
  if (auto p = std::get_if<double>(&v)) return *p;
  if (auto p = std::get_if<std::uint64_t>(&v)) return static_cast<double>(*p);
  return static_cast<double>(asSigned(v));
}

// Numbers used with %s become decimal text; doubles get std::to_string's six decimals.
std::string asString(const FormatArg::Value& v) {
  if (auto p = std::get_if<std::string>(&v)) return *p;
  if (auto p = std::get_if<char>(&v)) return std::string(1, *p);
  if (auto p = std::get_if<std::uint64_t>(&v)) return std::to_string(*p);
  if (auto p = std::get_if<double>(&v)) return std::to_string(*p);
  return std::to_string(asSigned(v));
}

// Formats one value with a conversion that this file built itself from checked parts.
template <typename T>
void appendOne(std::string& out, const std::string& conversion, T value) {
  // Most results fit here; a longer one is measured by the first call and then formatted again
  // into a heap buffer of that length plus the terminator.
  char buffer[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), value);
  if (n >= static_cast<int>(sizeof buffer)) {
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), conversion.c_str(), value);
    out.append(big.data(), static_cast<std::size_t>(n));
    return;
  }
#pragma GCC diagnostic pop
  // A negative result from snprintf appends nothing.
  if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::string formatText(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out.push_back(c);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    // "%%" gives one literal percent sign.
    if (j < format.size() && format[j] == '%') {
      out.push_back('%');
      i = j + 1;
      continue;
    }
    // Flags, width (at most 3 digits) and precision (at most 3 digits) are copied; '*' is not
    // supported and ends the conversion as plain text.
    std::string conversion = "%";
    while (j < format.size() && std::strchr("-+ #0", format[j])) conversion.push_back(format[j++]);
    // Width and precision take at most three digits each: in "%1234d" the '4' is not a conversion
    // letter, so "%1234d" is copied as plain text.
    for (int k = 0; k < 3 && j < format.size() && format[j] >= '0' && format[j] <= '9'; ++k)
      conversion.push_back(format[j++]);
    if (j < format.size() && format[j] == '.') {
      conversion.push_back(format[j++]);
      for (int k = 0; k < 3 && j < format.size() && format[j] >= '0' && format[j] <= '9'; ++k)
        conversion.push_back(format[j++]);
    }
    // I64 and any run of h and l are skipped; the conversion gets ll below instead.
    if (format.substr(j, 3) == "I64") {
      j += 3;
    } else {
      while (j < format.size() && (format[j] == 'h' || format[j] == 'l')) ++j;
    }
    // An unknown or missing letter copies the scanned text literally and resumes at that letter as
    // plain text, consuming no argument.
    if (j >= format.size() || !std::strchr("diuxXocsfeg", format[j])) {
      out.append(format.substr(i, j - i));
      i = j;
      continue;
    }
    const char conv = format[j];
    i = j + 1;
    if (next == args.end()) continue;
    const FormatArg::Value& v = (next++)->value();
    switch (conv) {
      case 'd':
      case 'i': appendOne(out, conversion + "lld", static_cast<long long>(asSigned(v))); break;
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        // A uint64 is kept as is; any other value goes through asSigned, so -1 with %x prints
        // FFFFFFFFFFFFFFFF.
        unsigned long long u = std::holds_alternative<std::uint64_t>(v)
                                   ? std::get<std::uint64_t>(v)
                                   : static_cast<unsigned long long>(asSigned(v));
        appendOne(out, conversion + "ll" + conv, u);
        break;
      }
      // Only the low byte is used, passed as int, the type %c expects.
      case 'c': appendOne(out, conversion + "c", static_cast<int>(asSigned(v) & 0xFF)); break;
      // The temporary string lives until the end of the full expression, so its c_str stays valid
      // during the call.
      case 's': appendOne(out, conversion + "s", asString(v).c_str()); break;
      // f, e and g format the argument as a double.
      default: appendOne(out, conversion + conv, asDouble(v)); break;
    }
  }
  return out;
}

}  // namespace bravik
